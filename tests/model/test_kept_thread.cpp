// The kept thread: work runs beside the caller in the order it was handed over, a task handed
// over from the thread itself runs at once instead of waiting for itself, what a task throws
// reaches its caller, and a future let go unused still waits, so no task outlives what it reads.

#include <QTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/kept_thread.h"

class TestKeptThread : public QObject {
    Q_OBJECT

private slots:
    void tasks_run_beside_the_caller_in_order();
    void a_task_from_the_thread_itself_runs_at_once();
    void what_a_task_throws_reaches_its_caller();
    void a_future_let_go_waits_for_its_task();
};

void TestKeptThread::tasks_run_beside_the_caller_in_order()
{
    KeptThread worker;
    QVERIFY(worker.available());
    std::vector<int> order;
    std::vector<Waited<std::thread::id>> done;
    for (int i = 0; i < 20; ++i)
        done.push_back(worker.run([&order, i] {
            order.push_back(i);
            return std::this_thread::get_id();
        }));
    for (Waited<std::thread::id> &task : done)
        QVERIFY(task.get() != std::this_thread::get_id());
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[std::size_t(i)] = i;
    QCOMPARE(order, expected);
}

void TestKeptThread::a_task_from_the_thread_itself_runs_at_once()
{
    KeptThread worker;
    bool beside_itself = true;
    const auto outer = [&worker, &beside_itself] {
        beside_itself = worker.available();
        return worker.run([] { return 7; }).get();
    };
    QCOMPARE(worker.run(outer).get(), 7);
    QVERIFY(!beside_itself);
}

void TestKeptThread::what_a_task_throws_reaches_its_caller()
{
    KeptThread worker;
    Waited<int> failed = worker.run([]() -> int { throw std::runtime_error("no room"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failed.get());
    QCOMPARE(worker.run([] { return 1; }).get(), 1); // the thread goes on serving
}

void TestKeptThread::a_future_let_go_waits_for_its_task()
{
    KeptThread worker;
    std::atomic<bool> finished = false;
    {
        const Waited<void> unused = worker.run([&finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
    }
    QVERIFY(finished);
}

QTEST_APPLESS_MAIN(TestKeptThread)
#include "test_kept_thread.moc"

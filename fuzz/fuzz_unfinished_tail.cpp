// A history file whose end was being replaced in place when the process stopped, with the note
// beside it in any state: reading the file never crashes, always removes the note, and gives the
// old content or, only when the new end arrived whole, the new one. A note the input has
// damaged may restore nothing but the end it names; the kept part of the file never changes.

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "fuzz_support.h"
#include "storage/file_tail.h"
#include "storage/json_file.h"

namespace {

const QByteArray kOld = "[\n    {\n        \"invoice_number\": \"INV-0001\"\n    },\n"
                        "    {\n        \"invoice_number\": \"INV-0002\"\n    }\n]";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!can_replace_file_tails())
        return 0;
    FuzzInput input(data, size);
    const qsizetype keep = input.in_range(0, int(kOld.size()));
    const int state = input.in_range(0, 3); // how far the new end got
    const int damage = input.in_range(0, 2); // none, a byte changed, cut short
    const int where = input.in_range(0, 255);
    const std::uint8_t value = input.byte();
    const QByteArray tail = input.rest();

    const FuzzScratch &scratch = FuzzScratch::instance();
    scratch.clear();
    const QString path = scratch.put(QStringLiteral("receipt_history.json"), kOld);
    const std::optional<FileEnd> end = file_end_of(kOld, keep);
    FUZZ_CHECK(end.has_value());
    FUZZ_CHECK(note_file_tail_change(path, *end, tail).ok());

    const QByteArray kept = kOld.first(keep);
    const QByteArray complete = kept + tail;
    QByteArray left = kOld;
    if (state == 1)
        left = complete;
    else if (state == 2)
        left = kept + tail.first(tail.size() / 2);
    else if (state == 3)
        left = kept + QByteArray(tail.size(), '\0');
    scratch.put(QStringLiteral("receipt_history.json"), left);

    const QString note_path = unfinished_tail_note_path(path);
    QByteArray note = scratch.get(QFileInfo(note_path).fileName());
    if (damage == 1 && !note.isEmpty())
        note[where % note.size()] = char(value);
    else if (damage == 2)
        note.truncate(where % (note.size() + 1));
    scratch.put(QFileInfo(note_path).fileName(), note);

    const FileBytes read = read_file_bytes(path);
    FUZZ_CHECK(read.read);
    FUZZ_CHECK(!QFile::exists(note_path));
    FUZZ_CHECK(read.bytes == scratch.get(QStringLiteral("receipt_history.json")));
    if (damage == 0) {
        FUZZ_CHECK(read.bytes == (left == complete ? complete : kOld));
    } else {
        // Whatever the note says, what lies before its end is never touched.
        FUZZ_CHECK(
            read.bytes == left || read.bytes.startsWith(kept.first(std::min(keep, left.size()))));
    }
    return 0;
}

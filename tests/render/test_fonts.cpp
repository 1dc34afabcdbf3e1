// Font lookup: the candidates in order, each by its path and then by exact file name in the
// font folders, the metric-compatible substitutes, and the compiled-in font. Every test
// builds its own working folder and font folders, so the machine's fonts never take part.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "render/text.h"
#include "support_fonts.h"

namespace {

// Where a font file is placed: "work/..." in the working folder, "fonts/..." and "second/..."
// in the first and second font folder.
struct Placement {
    // Relative to the test's root folder. The expected column uses the same form, and
    // candidates_in_order() resolves both through folder(), so a row names a file once to place it
    // and once to expect it.
    QString path;
    bool bold_file = false; // a copy of the bold face instead of the regular one
    // Takes precedence over bold_file: place() writes the junk bytes before it looks at the face.
    bool broken = false; // bytes that are no font at all
};

} // namespace

// Lets the list be a test data column and be read back with QFETCH. It has to stand at global
// scope, because the macro specialises a Qt template there.
Q_DECLARE_METATYPE(QList<Placement>)

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every test function and every data row, so no row
    // sees files or folder settings left by the one before.
    void init();
    void cleanup();

    void candidates_in_order_data();
    void candidates_in_order();
    void sizes_and_weights_are_applied();
    void builtin_font_when_nothing_opens();
    void folders_are_searched_once();
    void cache_gives_the_same_results();
    void platform_font_folders();

private:
    // Returns the full path of the placed file, or an empty string when it could not be made. An
    // existing target counts as a failure, because QFile::copy does not overwrite.
    QString place(const Placement &placement);
    // Usable only between init() and cleanup(), while m_root is set. It joins names without
    // touching the disk, so it serves for files as well as folders.
    QString folder(const QString &name) const { return m_root->filePath(name); }

    QString m_regular_source; // the machine's Liberation Sans files, copied into place
    QString m_bold_source;
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_previous_folder;
};

void TestFonts::initTestCase()
{
    m_regular_source = system_liberation_sans(false);
    m_bold_source = system_liberation_sans(true);
    // Checked here because a failure in initTestCase() stops the run before the tests, giving one
    // message instead of a failure in row after row.
    QVERIFY2(!m_regular_source.isEmpty() && !m_bold_source.isEmpty(),
        "Liberation Sans is not installed (fonts-liberation2)");
}

void TestFonts::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // These names are the first path parts that a Placement may use.
    for (const char *name : { "work", "fonts", "second" })
        QVERIFY(QDir(m_root->path()).mkpath(QLatin1String(name)));
    m_previous_folder = QDir::currentPath();
    // Relative candidates such as "arial.ttf" are resolved against the process's working folder,
    // so the test has to move there. The old folder is saved first for cleanup().
    QVERIFY(QDir::setCurrent(folder(QStringLiteral("work"))));
    // The order matters: rows expect "fonts" to win over "second". Setting the folders also drops
    // what an earlier walk found, which folders_are_searched_once() checks.
    set_font_search_folders({ folder(QStringLiteral("fonts")), folder(QStringLiteral("second")) });
}

void TestFonts::cleanup()
{
    // Leave the working folder before m_root deletes it; some systems refuse to remove a process's
    // current folder.
    QDir::setCurrent(m_previous_folder);
    restore_system_font_folders();
    m_root.reset();
}

QString TestFonts::place(const Placement &placement)
{
    const QString target = folder(placement.path);
    // Paths like "fonts/truetype/msttcorefonts/arial.ttf" need folders that init() did not make,
    // and neither opening nor copying a file creates them.
    QDir().mkpath(QFileInfo(target).path());
    if (placement.broken) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a font at all") < 0)
            return {};
        // The local QFile flushes and closes as it goes out of scope, so the bytes are on disk
        // when the caller looks.
        return target;
    }
    const QString source = placement.bold_file ? m_bold_source : m_regular_source;
    return QFile::copy(source, target) ? target : QString();
}

void TestFonts::candidates_in_order_data()
{
    QTest::addColumn<QList<Placement>>("files");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("expected"); // the placement path that opens; empty: built-in

    // These helpers fill Placement by member order (path, bold_file, broken), so reordering the
    // struct's fields would silently change the rows.
    const auto file = [](const char *path) { return Placement { QLatin1String(path) }; };
    const auto bold_file = [](const char *path) { return Placement { QLatin1String(path), true }; };
    const auto broken = [](const char *path) {
        return Placement { QLatin1String(path), false, true };
    };

    QTest::newRow("arial.ttf in the working folder")
        << QList<Placement> { file("work/arial.ttf") } << false << QStringLiteral("work/arial.ttf");
    // The regular file is placed too, so the row fails if a bold request settles for it.
    QTest::newRow("arialbd.ttf for bold")
        << QList<Placement> { file("work/arial.ttf"), bold_file("work/arialbd.ttf") } << true
        << QStringLiteral("work/arialbd.ttf");
    QTest::newRow("found in a font subfolder")
        << QList<Placement> { file("fonts/truetype/msttcorefonts/arial.ttf") } << false
        << QStringLiteral("fonts/truetype/msttcorefonts/arial.ttf");
    // Read with the next row, this fixes the order: arial by name in the font folders, then
    // calibri, then plain "arial.ttf" in the working folder.
    QTest::newRow("calibri in the font folders comes before arial in the working folder")
        << QList<Placement> { file("work/arial.ttf"), file("fonts/calibri.ttf") } << false
        << QStringLiteral("fonts/calibri.ttf");
    // Candidate order outranks folder order: arial in the second folder beats calibri in the
    // first.
    QTest::newRow("arial comes before calibri") << QList<Placement> { file("fonts/calibri.ttf"),
        file("second/arial.ttf") } << false << QStringLiteral("second/arial.ttf");
    QTest::newRow("calibrib.ttf for bold")
        << QList<Placement> { file("fonts/calibri.ttf"), bold_file("fonts/calibrib.ttf") } << true
        << QStringLiteral("fonts/calibrib.ttf");
    QTest::newRow("the first font folder wins") << QList<Placement> { file("second/arial.ttf"),
        file("fonts/z/arial.ttf") } << false << QStringLiteral("fonts/z/arial.ttf");
    // "b" is placed before "a", so the order of creation cannot produce the expected result.
    QTest::newRow("within a folder the first path in order wins")
        << QList<Placement> { file("fonts/b/arial.ttf"), file("fonts/a/arial.ttf") } << false
        << QStringLiteral("fonts/a/arial.ttf");
    QTest::newRow("file names match exactly") << QList<Placement> { file("fonts/Arial.ttf"),
        file("fonts/arial.TTF"), file("work/ARIAL.TTF") }
                                              << false << QString();
    QTest::newRow("a broken file moves on to the next candidate")
        << QList<Placement> { broken("fonts/arial.ttf"), file("work/arial.ttf") } << false
        << QStringLiteral("work/arial.ttf");
    QTest::newRow("a broken working-folder file moves on to the substitutes")
        << QList<Placement> { broken("work/arial.ttf"), file("fonts/LiberationSans-Regular.ttf") }
        << false << QStringLiteral("fonts/LiberationSans-Regular.ttf");
    QTest::newRow("the requested files come before the substitutes")
        << QList<Placement> { file("work/arial.ttf"), file("fonts/LiberationSans-Regular.ttf") }
        << false << QStringLiteral("work/arial.ttf");
    // The substitutes follow the same rule: Liberation Sans in the second folder beats Arimo in
    // the first.
    QTest::newRow("Liberation Sans first of the substitutes") << QList<Placement> {
        file("fonts/Arimo-Regular.ttf"), file("second/LiberationSans-Regular.ttf")
    } << false << QStringLiteral("second/LiberationSans-Regular.ttf");
    QTest::newRow("Liberation Sans bold")
        << QList<Placement> { bold_file("fonts/LiberationSans-Bold.ttf") } << true
        << QStringLiteral("fonts/LiberationSans-Bold.ttf");
    QTest::newRow("then Arimo") << QList<Placement> { file("fonts/Carlito-Regular.ttf"),
        file("fonts/Arimo-Regular.ttf") }
                                << false << QStringLiteral("fonts/Arimo-Regular.ttf");
    QTest::newRow("then Carlito") << QList<Placement> { bold_file("fonts/Carlito-Bold.ttf") }
                                  << true << QStringLiteral("fonts/Carlito-Bold.ttf");
    QTest::newRow("a bold file does not serve regular text")
        << QList<Placement> { bold_file("fonts/LiberationSans-Bold.ttf") } << false << QString();
    QTest::newRow("nothing: the built-in font") << QList<Placement> {} << false << QString();
#ifndef Q_OS_WIN
    // Elsewhere "C:/Windows/Fonts/..." is a path relative to the working folder, tried first.
    QTest::newRow("the Windows path before the folder search")
        << QList<Placement> { file("fonts/calibri.ttf"), file("work/C:/Windows/Fonts/arial.ttf") }
        << false << QStringLiteral("work/C:/Windows/Fonts/arial.ttf");
#endif
}

void TestFonts::candidates_in_order()
{
    QFETCH(QList<Placement>, files);
    QFETCH(bool, bold);
    QFETCH(QString, expected);
    // A placement that fails ends the row here, rather than showing up later as a puzzling lookup
    // result.
    for (const Placement &placement : files)
        QVERIFY(!place(placement).isEmpty());
    const Font font = get_font(24, bold);
    if (expected.isEmpty()) {
        QVERIFY(font.is_builtin());
        return;
    }
    QVERIFY(!font.is_builtin());
    // The reported path is absolute even when the file was found through a relative candidate, as
    // with "work/arial.ttf".
    QCOMPARE(font.file_path(), QFileInfo(folder(expected)).absoluteFilePath());
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.size(), 24);
}

void TestFonts::sizes_and_weights_are_applied()
{
    place({ QStringLiteral("work/arial.ttf") });
    place({ QStringLiteral("work/arialbd.ttf"), true });
    // Called without arguments to pin the defaults: size 20, regular weight.
    const Font regular = get_font();
    QCOMPARE(regular.size(), 20);
    QVERIFY(!regular.bold());
    const Font big = get_font(54, true);
    QCOMPARE(big.size(), 54);
    QVERIFY(big.bold());
    // Larger and bolder text is wider: the size and the weight reach the measurement.
    const QString name = QStringLiteral("Ledgerine Stores");
    // 54 / 20 is 2.7, so asking for more than twice the width leaves room for rounding of glyph
    // widths.
    QVERIFY(text_box(name, get_font(54, false)).width() > 2 * text_box(name, regular).width());
    QVERIFY(text_box(name, big).width() > text_box(name, get_font(54, false)).width());
    QVERIFY(big.ascender() > regular.ascender());
}

void TestFonts::builtin_font_when_nothing_opens()
{
    // A usable font is in place, so the built-in results below come from the size and not from a
    // missing file.
    place({ QStringLiteral("work/arial.ttf") });
    // A size below 1 opens no file.
    QVERIFY(get_font(0).is_builtin());
    QVERIFY(get_font(-5, true).is_builtin());

    QVERIFY(QFile::remove(folder(QStringLiteral("work/arial.ttf"))));
    const Font small = get_font(12);
    const Font large = get_font(54, true);
    // Four ways to the same font: a small request, a large bold one, the direct call and a
    // default-constructed Font.
    for (const Font &font : { small, large, builtin_font(), Font() }) {
        QVERIFY(font.is_builtin());
        QCOMPARE(font.size(), builtin_font_size);
        QVERIFY(!font.bold());
        QVERIFY(font.file_path().isEmpty());
    }
    // The compiled-in font really draws: one fixed size whatever was asked for.
    const QString text = QStringLiteral("Receipt 1,500.00");
    const TextBox box = text_box(text, small);
    QVERIFY(box.width() > 40);
    QVERIFY(box.height() > 5);
    // Sizes 12 and 54 were requested, yet the boxes are equal.
    QCOMPARE(text_box(text, large), box);
    QCOMPARE(fit_text_to_width(text, 10, 44, 18).size(), builtin_font_size);
    Canvas page(200, 40, { 255, 255, 255 });
    draw_text(page, text, small, { 0, 0, 0 }, 5, 5);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            inked += page.pixel(x, y) != Rgb { 255, 255, 255 };
    // Counts pixels that differ from white in any channel, so softened edges count too; 50 of the
    // page's 8000 is a loose lower bound.
    QVERIFY(inked > 50);
}

void TestFonts::folders_are_searched_once()
{
    // This lookup triggers the folder walk, so it must come before the file is placed.
    QVERIFY(find_font_file(QStringLiteral("arial.ttf")).isEmpty());
    place({ QStringLiteral("fonts/arial.ttf") });
    // The folders were walked already: a file added later is not seen...
    QVERIFY(find_font_file(QStringLiteral("arial.ttf")).isEmpty());
    QVERIFY(get_font(20).is_builtin());
    // ...until the folders are set again.
    set_font_search_folders({ folder(QStringLiteral("fonts")) });
    QCOMPARE(
        find_font_file(QStringLiteral("arial.ttf")), folder(QStringLiteral("fonts/arial.ttf")));
    // The same request gave the built-in font a moment ago, so this also shows that the earlier
    // miss is not remembered.
    QVERIFY(!get_font(20).is_builtin());
}

void TestFonts::cache_gives_the_same_results()
{
    place({ QStringLiteral("work/arial.ttf") });
    const QString text = QStringLiteral("Amount in words");
    const Font first = get_font(28);
    const TextBox box = text_box(text, first);
    const Font again = get_font(28);
    QVERIFY(first == again); // shared, not opened anew
    QCOMPARE(text_box(text, again), box);
    // The size is part of a font's identity: same file, 26 against 28.
    QVERIFY(!(get_font(26) == first));

    // A file replaced on disk is a new font.
    QVERIFY(QFile::remove(folder(QStringLiteral("work/arial.ttf"))));
    // A different typeface, so that the measured box changes as well. The old file is removed
    // first because the copy would not overwrite it.
    QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
        folder(QStringLiteral("work/arial.ttf"))));
    // Same path and size as the first request, so the changed file is all that can tell the two
    // apart.
    const Font replaced = get_font(28);
    QVERIFY(!(replaced == first));
    QVERIFY(text_box(text, replaced) != box);
    // A font handed out earlier stays usable.
    QCOMPARE(text_box(text, first), box);
}

void TestFonts::platform_font_folders()
{
    const QStringList folders = system_font_folders();
#if defined(Q_OS_WIN)
    QVERIFY(folders.first().endsWith(QStringLiteral("/Fonts")));
#elif defined(Q_OS_MACOS)
    QCOMPARE(folders.first(), QStringLiteral("/System/Library/Fonts"));
    QVERIFY(folders.contains(QDir::homePath() + QStringLiteral("/Library/Fonts")));
#else
    // Compares the whole list, order included, since an earlier folder wins when two hold the same
    // file name.
    QCOMPARE(folders,
        (QStringList { QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
            QDir::homePath() + QStringLiteral("/.local/share/fonts"),
            QDir::homePath() + QStringLiteral("/.fonts") }));
#endif
}

// Generates a main() without an application object, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(TestFonts)
#include "test_fonts.moc"

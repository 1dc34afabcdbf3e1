// Draws Ledgerine's own pictures.
//   ledgerine_make_art art [--font-dir DIR] OUT_DIR   -> OUT_DIR/icon.png, OUT_DIR/splash.png
//   ledgerine_make_art icons ICON_PNG OUT_DIR         -> OUT_DIR/<N>x<N>/apps/ledgerine.png
#include "art_fonts.h"
#include "art_paint.h"
#include "icon_art.h"
#include "splash_art.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTextStream>

#include <array>

namespace {

// As large as the biggest desktop size, so icons made from this icon.png are never scaled up.
constexpr int icon_size = 512;
constexpr std::array desktop_icon_sizes { 16, 24, 32, 48, 64, 128, 256, 512 };

bool write_png(const QImage &image, const QString &path, QTextStream &err)
{
    // Missing parent folders are created here, which lets callers pass nested paths such as
    // 16x16/apps/ledgerine.png.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        err << "cannot create the folder of " << path << '\n';
        return false;
    }
    QImageWriter writer(path, "png");
    // Qt takes the PNG compression on a 0 to 100 scale: 100 is zlib's strongest level.
    writer.setCompression(100);
    if (!writer.write(image)) {
        err << "cannot write " << path << ": " << writer.errorString() << '\n';
        return false;
    }
    return true;
}

// The splash window draws its bar over the picture: nothing but background may lie around it.
bool progress_bar_area_is_clear(const QImage &splash)
{
    // The splash starts from this same background, so pixels that nothing was painted on match
    // exactly.
    const QImage background = render_splash_background();
    // QRect's right and bottom are the last pixels inside it, hence the inclusive loops: the check
    // covers x 102 to 257 and y 369 to 390. A single differing pixel fails it.
    const QRect area = splash_art::progress_bar.adjusted(-8, -6, 8, 6);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (splash.pixel(x, y) != background.pixel(x, y))
                return false;
    return true;
}

int make_art(const QString &out_dir, const QString &font_dir, QTextStream &err)
{
    // Fonts and the bar area are checked before anything is written, so a failure in either leaves
    // the output folder untouched.
    const ArtFontsResult loaded = load_art_fonts(font_dir);
    if (!loaded.fonts) {
        err << loaded.error << '\n';
        return 1;
    }
    const QImage splash = render_splash(*loaded.fonts);
    if (!progress_bar_area_is_clear(splash)) {
        err << "the splash art covers the progress bar area\n";
        return 1;
    }
    const QDir out(out_dir);
    // The splash is written only once the icon has succeeded; if the splash then fails, the new
    // icon.png stays in place.
    return write_png(render_app_icon(icon_size), out.filePath(QStringLiteral("icon.png")), err)
            && write_png(splash, out.filePath(QStringLiteral("splash.png")), err)
        ? 0
        : 1;
}

int make_desktop_icons(const QString &icon_path, const QString &out_dir, QTextStream &err)
{
    QImageReader reader(icon_path);
    const QImage icon = reader.read();
    if (icon.isNull()) {
        err << "cannot read " << icon_path << ": " << reader.errorString() << '\n';
        return 1;
    }
    const QDir out(out_dir);
    // Each size is made from the icon as read, not from the previous result, so losses do not add
    // up. The first failed write ends the run and leaves the sizes already written.
    for (const int size : desktop_icon_sizes) {
        // One arg call replaces both %1 marks, so 16 gives 16x16/apps/ledgerine.png.
        const QString name = QStringLiteral("%1x%1/apps/ledgerine.png").arg(size);
        if (!write_png(downscale_square(icon, size), out.filePath(name), err))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs no screen; the offscreen platform keeps the tool usable on a build server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform choice while this object is constructed, so the variable has to be set
    // before it. Loading fonts and drawing text in turn need the object to exist.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws Ledgerine's icon and splash pictures."));
    parser.addHelpOption();
    const QCommandLineOption font_dir(QStringLiteral("font-dir"),
        QStringLiteral("Folder holding LiberationSans-Regular.ttf and -Bold.ttf."),
        QStringLiteral("dir"));
    parser.addOption(font_dir);
    parser.addPositionalArgument(
        QStringLiteral("mode"), QStringLiteral("art OUT_DIR | icons ICON_PNG OUT_DIR"));
    // On --help or an unknown option this call prints its message and exits the program itself.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Without --font-dir the value is empty, which makes load_art_fonts search its default
    // folders.
    if (args.size() == 2 && args[0] == QLatin1String("art"))
        return make_art(args[1], parser.value(font_dir), err);
    if (args.size() == 3 && args[0] == QLatin1String("icons"))
        return make_desktop_icons(args[1], args[2], err);
    // Exit code 2 marks a wrong command line; 1 stands for a failure while making the pictures and
    // 0 for success.
    err << parser.helpText();
    return 2;
}

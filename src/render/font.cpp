#include "render/font.h"

#include "render/font_face.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

using font_detail::builtin_font_bytes;
using font_detail::FaceFile;
using font_detail::load_glyph;
using font_detail::make_library;
using font_detail::make_sized;
using font_detail::open_face;
using font_detail::SizedFace;

namespace {

// Enough for every size and weight a page asks for; beyond it the caches start afresh (fonts
// handed out keep their own faces alive).
constexpr std::size_t max_cached_sizes = 512;
constexpr std::size_t max_cached_files = 16;

struct Candidate {
    const char *regular;
    const char *bold;
    bool by_path; // tried by its path before the folder search
};

// The requested files first, then the metric-compatible substitutes that free systems carry.
constexpr Candidate candidates[] = {
    { "C:/Windows/Fonts/arial.ttf", "C:/Windows/Fonts/arialbd.ttf", true },
    { "C:/Windows/Fonts/calibri.ttf", "C:/Windows/Fonts/calibrib.ttf", true },
    { "arial.ttf", "arialbd.ttf", true },
    { "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", false },
    { "Arimo-Regular.ttf", "Arimo-Bold.ttf", false },
    { "Carlito-Regular.ttf", "Carlito-Bold.ttf", false },
};

// Process-wide font state: the opened faces, the sizes and the folder search. Kept in one
// place so that the search runs once per process and tests can replace its folders.
class FontRegistry {
public:
    static FontRegistry &instance()
    {
        static FontRegistry registry;
        return registry;
    }

    std::shared_ptr<SizedFace> get(int size, bool bold)
    {
        std::lock_guard lock(m_mutex);
        if (size >= 1) {
            const QDir working_folder = QDir::current();
            for (const Candidate &candidate : candidates) {
                const QString name = QLatin1String(bold ? candidate.bold : candidate.regular);
                if (candidate.by_path) {
                    if (auto sized
                        = sized_from_file(working_folder.absoluteFilePath(name), size, bold))
                        return sized;
                }
                const QString found = find_locked(QFileInfo(name).fileName());
                if (!found.isEmpty()) {
                    if (auto sized = sized_from_file(found, size, bold))
                        return sized;
                }
            }
        }
        return builtin_locked();
    }

    // The same opened file at another size, without touching the disk; null when it does not
    // open at that size.
    std::shared_ptr<SizedFace> resized(const SizedFace &face, int size)
    {
        std::lock_guard lock(m_mutex);
        if (face.builtin || !face.file || size < 1)
            return {};
        return sized_from_face(face.file, face.key, face.path, size, face.bold);
    }

    std::shared_ptr<SizedFace> builtin()
    {
        std::lock_guard lock(m_mutex);
        return builtin_locked();
    }

    void set_folders(std::optional<QStringList> folders)
    {
        std::lock_guard lock(m_mutex);
        m_folder_override = std::move(folders);
        m_index.reset();
    }

    QString find(const QString &file_name)
    {
        std::lock_guard lock(m_mutex);
        return find_locked(file_name);
    }

private:
    FontRegistry()
        : m_library(make_library())
    {
    }

    QString find_locked(const QString &file_name)
    {
        if (!m_index)
            m_index = build_index(m_folder_override ? *m_folder_override : system_font_folders());
        return m_index->value(file_name);
    }

    // File name -> first path: the folders in their order, each walked with its subfolders
    // in sorted order so that the first match does not depend on the file system.
    static QHash<QString, QString> build_index(const QStringList &folders)
    {
        QHash<QString, QString> index;
        for (const QString &folder : folders) {
            if (folder.isEmpty() || !QFileInfo(folder).isDir())
                continue;
            QStringList paths;
            QDirIterator it(QDir(folder).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths << it.next();
            paths.sort();
            for (const QString &path : std::as_const(paths)) {
                const QString name = QFileInfo(path).fileName();
                if (!index.contains(name))
                    index.insert(name, path);
            }
        }
        return index;
    }

    // `path` is absolute: with a single status query per file, a request stays cheap.
    std::shared_ptr<SizedFace> sized_from_file(const QString &path, int size, bool bold)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        // A file replaced on disk is a different font: the key holds its time and length.
        const QString key = info.filePath() + QLatin1Char('\n')
            + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n')
            + QString::number(info.size());
        std::shared_ptr<FaceFile> file;
        if (auto it = m_files.find(key); it != m_files.end()) {
            file = it->second;
        } else {
            QFile handle(path);
            if (!handle.open(QIODevice::ReadOnly))
                return {};
            QByteArray data = handle.readAll();
            file = open_face(m_library, std::move(data));
            if (!file)
                return {};
            if (m_files.size() >= max_cached_files) {
                m_files.clear();
                m_sizes.clear();
            }
            m_files.emplace(key, file);
        }
        return sized_from_face(file, key, info.filePath(), size, bold);
    }

    std::shared_ptr<SizedFace> sized_from_face(const std::shared_ptr<FaceFile> &file,
        const QString &key, const QString &path, int size, bool bold)
    {
        const auto sized_key = std::make_pair(key, size);
        if (auto it = m_sizes.find(sized_key); it != m_sizes.end())
            return it->second;
        auto sized = make_sized(file, size);
        if (!sized)
            return {};
        sized->bold = bold;
        sized->path = path;
        sized->key = key;
        if (m_sizes.size() >= max_cached_sizes)
            m_sizes.clear();
        m_sizes.emplace(sized_key, sized);
        return sized;
    }

    std::shared_ptr<SizedFace> builtin_locked()
    {
        if (!m_builtin) {
            auto file = open_face(m_library, builtin_font_bytes());
            if (file)
                m_builtin = make_sized(file, builtin_font_size);
            if (!m_builtin) {
                // Only a broken build gets here; a font without glyphs still measures and
                // draws nothing rather than failing.
                m_builtin = std::make_shared<SizedFace>();
                m_builtin->pixel_size = builtin_font_size;
            }
            m_builtin->builtin = true;
        }
        return m_builtin;
    }

    std::mutex m_mutex;
    font_detail::Library m_library;
    std::optional<QStringList> m_folder_override;
    std::optional<QHash<QString, QString>> m_index;
    std::map<QString, std::shared_ptr<FaceFile>> m_files;
    std::map<std::pair<QString, int>, std::shared_ptr<SizedFace>> m_sizes;
    std::shared_ptr<SizedFace> m_builtin;
};

} // namespace

Font::Font()
    : m_face(FontRegistry::instance().builtin())
{
}

Font::Font(std::shared_ptr<SizedFace> face)
    : m_face(std::move(face))
{
}

int Font::size() const
{
    return m_face->pixel_size;
}

bool Font::bold() const
{
    return m_face->bold;
}

bool Font::is_builtin() const
{
    return m_face->builtin;
}

QString Font::file_path() const
{
    return m_face->path;
}

int Font::ascender() const
{
    return m_face->ascender;
}

const FontGlyph &Font::glyph(char32_t code_point) const
{
    static const FontGlyph no_glyph;
    SizedFace &sized = *m_face;
    if (!sized.file)
        return no_glyph;
    auto it = sized.glyphs.find(code_point);
    if (it == sized.glyphs.end())
        it = sized.glyphs.emplace(code_point, load_glyph(sized, code_point)).first;
    return it->second; // node-based map: the reference stays valid while the font lives
}

Font get_font(int size, bool bold)
{
    return Font(FontRegistry::instance().get(size, bold));
}

Font resize_font(const Font &font, int size)
{
    if (auto sized = FontRegistry::instance().resized(*font.m_face, size))
        return Font(std::move(sized));
    return get_font(size, font.bold());
}

Font builtin_font()
{
    return Font();
}

QStringList system_font_folders()
{
#if defined(Q_OS_WIN)
    QStringList folders { qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows"))
        + QStringLiteral("/Fonts") };
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        folders << local + QStringLiteral("/Microsoft/Windows/Fonts");
    return folders;
#elif defined(Q_OS_MACOS)
    const QString home = QDir::homePath();
    return { QStringLiteral("/System/Library/Fonts"), QStringLiteral("/Library/Fonts"),
        home + QStringLiteral("/Library/Fonts") };
#else
    const QString home = QDir::homePath();
    return { QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
        home + QStringLiteral("/.local/share/fonts"), home + QStringLiteral("/.fonts") };
#endif
}

void set_font_search_folders(const QStringList &folders)
{
    FontRegistry::instance().set_folders(folders);
}

void restore_system_font_folders()
{
    FontRegistry::instance().set_folders(std::nullopt);
}

QString find_font_file(const QString &file_name)
{
    return FontRegistry::instance().find(file_name);
}

int Font::descender() const
{
    return m_face->descender;
}

unsigned Font::glyph_index(char32_t code_point) const
{
    if (!m_face->file)
        return 0;
    return FT_Get_Char_Index(m_face->file->face, code_point);
}

QByteArray Font::face_bytes() const
{
    // Shared, not copied: QByteArray's bytes are reference-counted.
    return m_face->file ? m_face->file->data : QByteArray();
}

const void *Font::face_id() const
{
    return m_face->file.get();
}

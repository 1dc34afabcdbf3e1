#pragma once

// A small file system of its own for a test: a tmpfs mounted in a temporary folder, which the
// test can fill to the last byte (a full disk) and where it may make device nodes without going
// near the machine's own /dev. Mounting needs root (as in CI); without it `ready()` is false and
// the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class ScratchDisk {
public:
    explicit ScratchDisk(int kilobytes = 256)
    {
        if (::geteuid() != 0 || !folder_.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0,
                       options.constData())
            == 0;
    }
    ~ScratchDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk &) = delete;
    ScratchDisk &operator=(const ScratchDisk &) = delete;

    bool ready() const { return mounted_; }
    QString path() const { return folder_.path(); }
    QString file(const QString &name) const { return QDir(folder_.path()).filePath(name); }

    // Takes every free byte with one filler file, so that the next write fails with "No space
    // left on device".
    void fill()
    {
        QFile filler(file(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) { }
    }
    // Gives the space back.
    void empty() { QFile::remove(file(QStringLiteral(".filler"))); }

    // A private node that reads like /dev/zero (character device 1,5), inside this disk only.
    bool make_zero_device(const QString &path) const
    {
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    }

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

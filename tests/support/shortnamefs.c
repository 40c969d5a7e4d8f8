/* A disk whose folders take names of a few bytes only, as old disks did (minix's 14 or 30): a FUSE file system
 * that passes every call on to a folder of the usual disk, refuses longer names (ENAMETOOLONG) and says its limit
 * to pathconf. The staged-file tests mount it where the kernel has no such disk of its own.
 *
 *     shortnamefs FOLDER NAME_MAX MOUNTPOINT [FUSE options]
 */
#define FUSE_USE_VERSION 26

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

/* Absolute path of the backing folder, from realpath in main; every FUSE path, which starts with
   '/', is appended to it. */
static char folder[PATH_MAX];
/* The longest name in bytes that a new entry may take. */
static size_t nameMax;

static void real(const char* path, char* out)
{
    /* For example, folder /tmp/x and path /a/b give /tmp/x/a/b. */
    snprintf(out, PATH_MAX, "%s%s", folder, path);
}

/* Only the last component is measured, in bytes: with nameMax 14, /dir/abcdefghijklmnop (16 bytes)
   is too long, while a long folder name earlier in the path is not checked here. */
static int tooLong(const char* path)
{
    const char* name = strrchr(path, '/');
    return name && strlen(name + 1) > nameMax;
}

static int result(int ok)
{
    /* Turns a libc success flag into FUSE's 0 or negative errno; it must follow the call directly
       so errno is still that call's. */
    return ok ? 0 : -errno;
}

static int fsGetattr(const char* path, struct stat* st)
{
    char r[PATH_MAX];
    real(path, r);
    /* lstat reports a symbolic link itself, matching lchown and AT_SYMLINK_NOFOLLOW below. */
    return result(lstat(r, st) == 0);
}

static int fsReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi)
{
    (void)offset;
    (void)fi;
    char r[PATH_MAX];
    real(path, r);
    DIR* d = opendir(r);
    if (!d)
        return -errno;
    for (struct dirent* e; (e = readdir(d));)
        fill(buf, e->d_name, NULL, 0);
    closedir(d);
    return 0;
}

static int fsCreate(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    /* Names are checked only where an entry is made (create, mknod, rename's target); existing
       longer names can still be opened, read and removed. */
    if (tooLong(path))
        return -ENAMETOOLONG;
    char r[PATH_MAX];
    real(path, r);
    const int fd = open(r, fi->flags, mode);
    if (fd < 0)
        return -errno;
    /* The descriptor kept in fh serves read, write, fsync and ftruncate, and release closes it. */
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fsMknod(const char* path, mode_t mode, dev_t dev)
{
    if (tooLong(path))
        return -ENAMETOOLONG;
    char r[PATH_MAX];
    real(path, r);
    return result(mknod(r, mode, dev) == 0);
}

static int fsOpen(const char* path, struct fuse_file_info* fi)
{
    char r[PATH_MAX];
    real(path, r);
    const int fd = open(r, fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fsRead(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    /* pread and pwrite take the offset FUSE gives, so calls share no file position. */
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fsWrite(const char* path, const char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fsRelease(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int fsFsync(const char* path, int dataOnly, struct fuse_file_info* fi)
{
    (void)path;
    (void)dataOnly;
    return result(fsync((int)fi->fh) == 0);
}

static int fsTruncate(const char* path, off_t size)
{
    char r[PATH_MAX];
    real(path, r);
    return result(truncate(r, size) == 0);
}

static int fsFtruncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    (void)path;
    return result(ftruncate((int)fi->fh, size) == 0);
}

static int fsUnlink(const char* path)
{
    char r[PATH_MAX];
    real(path, r);
    return result(unlink(r) == 0);
}

static int fsRename(const char* from, const char* to)
{
    if (tooLong(to))
        return -ENAMETOOLONG;
    char a[PATH_MAX], b[PATH_MAX];
    real(from, a);
    real(to, b);
    return result(rename(a, b) == 0);
}

static int fsChmod(const char* path, mode_t mode)
{
    char r[PATH_MAX];
    real(path, r);
    return result(chmod(r, mode) == 0);
}

static int fsChown(const char* path, uid_t uid, gid_t gid)
{
    char r[PATH_MAX];
    real(path, r);
    return result(lchown(r, uid, gid) == 0);
}

static int fsUtimens(const char* path, const struct timespec times[2])
{
    char r[PATH_MAX];
    real(path, r);
    return result(utimensat(AT_FDCWD, r, times, AT_SYMLINK_NOFOLLOW) == 0);
}

static int fsStatfs(const char* path, struct statvfs* st)
{
    char r[PATH_MAX];
    real(path, r);
    if (statvfs(r, st) != 0)
        return -errno;
    /* The backing disk's figures are kept; only the name limit is replaced with nameMax. */
    st->f_namemax = nameMax;
    return 0;
}

int main(int argc, char* argv[])
{
    /* realpath checks that the folder exists and makes it absolute, which matters once FUSE,
       running in the background, changes directory to /. */
    if (argc < 4 || !realpath(argv[1], folder)) {
        fprintf(stderr, "usage: shortnamefs FOLDER NAME_MAX MOUNTPOINT [FUSE options]\n");
        return 2;
    }
    /* Text that is not a number gives 0, which makes every non-empty new name too long. */
    nameMax = (size_t)strtoul(argv[2], NULL, 10);
    /* Static, so every operation not set below stays null and FUSE answers it as unsupported. */
    static struct fuse_operations ops;
    ops.getattr = fsGetattr;
    ops.readdir = fsReaddir;
    ops.create = fsCreate;
    ops.mknod = fsMknod;
    ops.open = fsOpen;
    ops.read = fsRead;
    ops.write = fsWrite;
    ops.release = fsRelease;
    ops.fsync = fsFsync;
    ops.truncate = fsTruncate;
    ops.ftruncate = fsFtruncate;
    ops.unlink = fsUnlink;
    ops.rename = fsRename;
    ops.chmod = fsChmod;
    ops.chown = fsChown;
    ops.utimens = fsUtimens;
    ops.statfs = fsStatfs;
    /* FOLDER and NAME_MAX are dropped from what FUSE sees: shortnamefs /d 14 /m -f reaches
       fuse_main as shortnamefs /m -f. */
    argv[2] = argv[0];
    return fuse_main(argc - 2, argv + 2, &ops, NULL);
}

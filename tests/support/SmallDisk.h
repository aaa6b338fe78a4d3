#pragma once

#include <QProcess>
#include <QString>

// A disk of the test's own, a small memory one (256 kB), mounted over a folder while it
// lives; where the test may not mount one, Mounted() tells so.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& folder) : folder_(folder) {
    QProcess mount;
    mount.start("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", folder});
    mounted_ = mount.waitForFinished(5000) && mount.exitCode() == 0;
  }
  ~SmallDisk() {
    if (!mounted_) return;
    QProcess umount;
    umount.start("umount", {"-l", folder_});
    umount.waitForFinished(5000);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  QString folder_;
  bool mounted_ = false;
};

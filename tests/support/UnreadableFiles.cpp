#include "support/UnreadableFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

void PrintTo(const UnreadableFile& file, std::ostream* out) { *out << file.name; }

const std::vector<UnreadableFile>& UnreadableFiles() {
  static const std::vector<UnreadableFile> files{
      // Opening it for reading would wait for a writer that never comes.
      {"Fifo",
       [](const QString& path) {
         ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
       }},
      // Reading it would never end.
      {"Device", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
      // Sparse, so that it takes no room on the disk.
      {"LargerThan256Megabytes",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         ASSERT_TRUE(file.resize((qint64{256} << 20) + 1));
       }},
      // Unreadable whoever runs the program, root included.
      {"Folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
  };
  return files;
}

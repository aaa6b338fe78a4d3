#pragma once

// The INI store over config.ini, standing in for the system's private-profile service.
// It is ours rather than QSettings because QSettings re-sorts keys and escapes values,
// which would rewrite a user's file; this one keeps every other section, key and comment
// line, and the case and order of what it finds.

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

class IniDocument;

class TIniFile {
 public:
  // Binds the store to a path; the file is not touched.
  explicit TIniFile(QString fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const QString& FileName() const { return fileName_; }

  // A missing file, section or key gives the default. A file that is there but cannot be read
  // whole (see ReadIniFile, or too large for memory) throws EIniFileException("Unable to read
  // <full path>"); the store then reads and writes that file no more, so that what it holds is
  // never replaced by writes made without it. The first read is kept until the store writes.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // Each key line of a section in file order with its value, in one pass. A key that stands
  // twice is visited twice; ReadString gives the first. The views last until the next write.
  void ForEachKey(const QString& section,
                  const std::function<void(QStringView key, QStringView value)>& visit) const;
  // Runs `read`, which takes the store's values into memory of its own. Memory that runs out
  // there makes the file one that cannot be read whole, as when it runs out in the store.
  void ReadInto(const std::function<void()>& read) const;
  // Whether the file was there but could not be read.
  bool Unreadable() const { return unreadable_; }

  // Outside an update each write replaces the file at once. All writes throw
  // EIniFileException("Unable to write to <full path>") when the file cannot be replaced or
  // read, or the name cannot stand in the file as itself (a key with "=", a section with "]",
  // blanks at the ends, a line break), and then leave it as it was.
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteString(const QString& section, const QString& key, const QString& value);
  void EraseSection(const QString& section);
  // Gives a key line of the section WriteSection writes.
  using KeyWriter = std::function<void(QStringView key, QStringView value)>;
  // EraseSection and then a WriteString of each key that `writeKeys` gives, as one write that
  // makes the section's lines in one pass, without a lookup of each key: a key given twice
  // stands twice, and reads give the first, as in a hand-edited file. A name the file cannot
  // hold throws like a write, before anything changed.
  void WriteSection(const QString& section,
                    const std::function<void(const KeyWriter& write)>& writeKeys);

  // Between BeginUpdate and UpdateFile the writes are collected and then replace the file
  // in one step: a new file is written beside it, flushed and renamed over it, so the old
  // file survives any failure or kill. UpdateFile throws like a write; on failure the
  // collected writes are dropped.
  void BeginUpdate();
  void UpdateFile();

 private:
  // What reads see: the collected writes during an update, else the file as last read or
  // written by this store.
  const IniDocument& Document() const;
  // The file as it is on disk now; null when it cannot be read.
  std::unique_ptr<IniDocument> DocumentOnDisk() const;
  // Applies an edit to the file as it is on disk now, or to the collected writes.
  template <typename Edit>
  void Change(Edit edit);
  void Commit();

  QString fileName_;
  mutable std::unique_ptr<IniDocument> document_;
  // The document being changed; null during an update when the file cannot be read.
  std::unique_ptr<IniDocument> pending_;
  bool updating_ = false;
  mutable bool unreadable_ = false;
};

// The integer rule of the INI service: leading U+0020 spaces, one optional sign, then "$",
// "0x", "0X", "x" or "X" and at most 8 significant hexadecimal digits (8000_0000 to FFFF_FFFF
// come out negative), or decimal digits within the signed 32-bit range. Anything else,
// trailing spaces included, gives the default.
int ParseIniInteger(const QString& text, int defaultValue);

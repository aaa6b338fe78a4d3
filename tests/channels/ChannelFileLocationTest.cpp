#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "channels/ChannelFileLocation.h"
#include "platform/ini/IniFile.h"
#include "support/DialogWatcher.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

constexpr QFile::Permissions kReadOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kGroupWritableFolder =
    kPrivateFolder | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
constexpr QFile::Permissions kOwnerWritableFolder =
    kPrivateFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr uid_t kNobody = 65534;

// A sandbox with the executable's folder, the user's home and an XDG configuration folder.
// Permissions are set by their bits, which the rule reads even where the tests run as root.
class ChannelFileLocationTest : public testing::Test {
 protected:
  ChannelFileLocationTest() {
    for (const QString& folder : {executableFolder_, homeFolder_, configHome_})
      QDir().mkpath(folder);
  }
  ~ChannelFileLocationTest() override {
    // Left writable, so that the sandbox can be removed by any user.
    for (const QString& folder : {executableFolder_, configHome_})
      QFile::setPermissions(folder, kPrivateFolder);
  }

  QString Beside() const { return QDir(executableFolder_).filePath("config.ini"); }
  QString InConfigHome() const { return configHome_ + "/efir/config.ini"; }
  QString InHome() const { return homeFolder_ + "/.config/efir/config.ini"; }

  // Saves a channel into `path` through the window, as a close does, and reads it back.
  QString SaveAndReadBack(const QString& path) {
    {
      TestWindow window(QFileInfo(path).absolutePath());
      window.Form().LoadIniFiles();
      window.Fill({{"Россия 24", "mms://a/tv"}});
      window.Form().SaveIniFiles();
    }
    return TIniFile(path).ReadString("Channel", "Name1", {});
  }

  TempFolder sandbox_;
  QString executableFolder_ = sandbox_.File("bin");
  QString homeFolder_ = sandbox_.File("home");
  QString configHome_ = sandbox_.File("xdg");
};

// Whose the executable's folder is: the user's, another user's, or another user's in one of
// the user's groups.
enum class Owner { User, OtherUser, OtherUserOurGroup };
enum class ConfigHome { Absolute, Unset, Relative };
enum class Place { BesideExecutable, InConfigHome, InHome };

struct LocationCase {
  const char* name;
  QFile::Permissions folderMode;
  Owner owner;
  bool fileBeside;
  ConfigHome configHome;
  Place expected;
  // The folder lies in an install prefix, with the desktop entry in its share folder.
  bool installed = false;
};

void PrintTo(const LocationCase& test, std::ostream* out) { *out << test.name; }

class ChannelFileLocationRuleTest : public ChannelFileLocationTest,
                                    public testing::WithParamInterface<LocationCase> {
 protected:
  QString ConfigHomeValue(ConfigHome kind) const {
    switch (kind) {
      case ConfigHome::Absolute:
        return configHome_;
      case ConfigHome::Unset:
        return {};
      case ConfigHome::Relative:
        return "xdg";
    }
    return {};
  }
  // False where the folder cannot be given to another user.
  bool GiveFolderTo(Owner owner) const {
    if (owner == Owner::User) return true;
    const gid_t group = owner == Owner::OtherUser ? kNobody : ::getegid();
    return ::chown(QFile::encodeName(executableFolder_).constData(), kNobody, group) == 0;
  }
  QString PathOf(Place place) const {
    switch (place) {
      case Place::BesideExecutable:
        return Beside();
      case Place::InConfigHome:
        return InConfigHome();
      case Place::InHome:
        return InHome();
    }
    return {};
  }
};

// The owner, group and other bits of a file, without Qt's bits for the current user.
QFile::Permissions ModeBits(const QString& path) {
  return QFile::permissions(path) &
         ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Where the file goes into a configuration folder, the first save makes the missing folders,
// private to the user.
TEST_P(ChannelFileLocationRuleTest, ChoosesTheFile) {
  const LocationCase& test = GetParam();
  if (test.fileBeside) WriteWholeFile(Beside(), "[RowCount]\nCount=1\n");
  if (test.installed) {
    QDir().mkpath(sandbox_.File("share/applications"));
    WriteWholeFile(sandbox_.File("share/applications/efir.desktop"), "");
  }
  if (!GiveFolderTo(test.owner)) GTEST_SKIP() << "only root can give a folder away";
  QFile::setPermissions(executableFolder_, test.folderMode);

  const QString path =
      ChannelFilePathFor({executableFolder_, ConfigHomeValue(test.configHome), homeFolder_});
  ASSERT_EQ(path, PathOf(test.expected));
  if (test.expected == Place::BesideExecutable) return;

  EXPECT_EQ(SaveAndReadBack(path), "Россия 24");
  EXPECT_FALSE(QFileInfo::exists(Beside()));
  EXPECT_EQ(ModeBits(QFileInfo(path).absolutePath()), kPrivateFolder);
  if (test.expected == Place::InHome) {
    EXPECT_EQ(ModeBits(homeFolder_ + "/.config"), kPrivateFolder);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ChannelFileLocationRuleTest,
    testing::Values(LocationCase{"writable_folder_without_file", kPrivateFolder, Owner::User, false,
                                 ConfigHome::Absolute, Place::BesideExecutable},
                    LocationCase{"read_only_folder_with_file", kReadOnlyFolder, Owner::User, true,
                                 ConfigHome::Absolute, Place::BesideExecutable},
                    LocationCase{"read_only_folder_without_file", kReadOnlyFolder, Owner::User,
                                 false, ConfigHome::Absolute, Place::InConfigHome},
                    LocationCase{"another_users_folder", kOwnerWritableFolder, Owner::OtherUser,
                                 false, ConfigHome::Absolute, Place::InConfigHome},
                    LocationCase{"folder_writable_by_our_group", kGroupWritableFolder,
                                 Owner::OtherUserOurGroup, false, ConfigHome::Absolute,
                                 Place::BesideExecutable},
                    LocationCase{"installed_copy_in_a_writable_folder", kPrivateFolder, Owner::User,
                                 false, ConfigHome::Absolute, Place::InConfigHome, true},
                    LocationCase{"installed_copy_with_file_beside", kPrivateFolder, Owner::User,
                                 true, ConfigHome::Absolute, Place::BesideExecutable, true},
                    LocationCase{"config_home_unset", kReadOnlyFolder, Owner::User, false,
                                 ConfigHome::Unset, Place::InHome},
                    LocationCase{"config_home_relative", kReadOnlyFolder, Owner::User, false,
                                 ConfigHome::Relative, Place::InHome}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// The environment variable as it was, restored at the end of the test.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name)
      : name_(name), set_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
  ~SavedVariable() {
    if (set_) {
      qputenv(name_, value_);
    } else {
      qunsetenv(name_);
    }
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  bool set_;
  QByteArray value_;
};

// Without HOME (a service, a cron job, "env -i") the list goes to the home the system knows
// for the user, not to a folder below the root.
TEST_F(ChannelFileLocationTest, WithoutHomeTheListGoesToTheUsersHomeFromTheSystem) {
  const SavedVariable home("HOME");
  const SavedVariable configHome("XDG_CONFIG_HOME");
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const QString systemHome = QFile::decodeName(user->pw_dir);
  qunsetenv("XDG_CONFIG_HOME");
  QFile::setPermissions(executableFolder_, kReadOnlyFolder);

  for (const bool empty : {false, true}) {
    if (empty) {
      qputenv("HOME", "");
    } else {
      qunsetenv("HOME");
    }
    ChannelFilePlaces places = ChannelFilePlacesOfThisRun();
    EXPECT_EQ(places.homeFolder, systemHome) << (empty ? "empty HOME" : "no HOME");
    places.executableFolder = executableFolder_;
    EXPECT_EQ(ChannelFilePathFor(places), systemHome + "/.config/efir/config.ini");
  }

  qputenv("HOME", QFile::encodeName(homeFolder_));
  EXPECT_EQ(ChannelFilePlacesOfThisRun().homeFolder, homeFolder_);
}

// As for any failed save: the error box names the file, the window stays, and a later close
// saves once the folder can be written.
TEST_F(ChannelFileLocationTest, ReadOnlyConfigHomeFailsTheCloseAndTheWindowStays) {
  QFile::setPermissions(executableFolder_, kReadOnlyFolder);
  QFile::setPermissions(configHome_, kReadOnlyFolder);
  const QString path = ChannelFilePathFor({executableFolder_, configHome_, homeFolder_});
  ASSERT_EQ(path, InConfigHome());
  DialogWatcher watcher;
  TestWindow window(QFileInfo(path).absolutePath());
  window.Form().DoCreate();
  window.Form().show();

  EXPECT_FALSE(window.Form().close());
  EXPECT_TRUE(window.Form().isVisible());
  ASSERT_EQ(watcher.Dialogs().size(), 1);
  EXPECT_TRUE(watcher.Dialogs().front().texts.contains("Unable to write to " + path + "."));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));

  QFile::setPermissions(configHome_, kPrivateFolder);
  EXPECT_TRUE(window.Form().close());
  EXPECT_TRUE(QFileInfo::exists(path));
}

}  // namespace

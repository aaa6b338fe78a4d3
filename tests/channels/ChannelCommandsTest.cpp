/*
 * Clicks the add or delete button on a prepared list, answers the dialogs as a user would and
 * checks the rows, the cursor, the scroll position and the caption. The answers are queued before
 * the click, because the outcome is compared as soon as the click returns. Each case is one row of
 * a table, and its number of answers is also the number of dialogs that must appear.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <vector>

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/Button.h"
#include "support/DialogWatcher.h"
#include "support/TestWindow.h"

namespace {

enum class Command { Add, Delete };

struct CommandCase {
  const char* label;
  QStringList entries;        // name=address lines the list holds first
  std::vector<Qt::Key> keys;  // pressed on the list before the command
  Command command;
  QStringList answers;   // typed into the dialogs in turn; a null text cancels with Esc
  QStringList expected;  // name|address of every row afterwards
  int expectedRow;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.label; }

// A null text equals "" when compared with ==, yet the two mean different things here: null
// cancels, while "" confirms an empty field.
const QString kCancel;  // null: Esc
const QString kAddressCaption = QStringLiteral("Введите адрес канала?");
const QString kAddressPrompt = QStringLiteral("Например: mms://live.example.com/tv");
const QString kNameCaption = QStringLiteral("Введите имя канала?");
const QString kNamePrompt = QStringLiteral("Например: Россия 24");

QStringList Rows(const TValueListEditor& list) {
  QStringList rows;
  // Row 0 holds the column titles, so entries start at 1. A fresh list has one blank entry and
  // gives a single "|".
  for (int row = 1; row < list.RowCount(); ++row) {
    rows << list.Cells(0, row) + u'|' + list.Cells(1, row);
  }
  return rows;
}

DialogWatcher::Answer Typing(const QString& text) {
  // The text is captured by value, since the watcher calls this after Typing has returned.
  return [text](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    if (text.isNull()) {
      QTest::keyClick(edit, Qt::Key_Escape);
      return;
    }
    // keyClicks knows only ASCII; names are often Cyrillic.
    for (const QChar character : text) {
      // The character travels as the event's text, which is what the edit field inserts; the key
      // code does not matter.
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), {});
    }
    // An empty answer skips the loop and sends just Return.
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

class ChannelCommandsTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ChannelCommandsTest, ChangesTheListAsTheUserAnswered) {
  const CommandCase& c = GetParam();
  TestWindow window;
  TForm1& form = window.Form();
  form.show();
  TValueListEditor& list = *form.ValueListEditor1;
  ASSERT_EQ(Rows(list), QStringList{QStringLiteral("|")}) << "a fresh list to start from";
  for (const QString& line : c.entries) {
    // Splits at the first "=", so a starting name cannot contain one, but an address can.
    const qsizetype separator = line.indexOf(u'=');
    list.InsertRow(line.left(separator), line.mid(separator + 1), true);
  }
  for (const Qt::Key key : c.keys) QTest::keyClick(&list, key);
  // A marker text: if a command touched the caption, the check below would no longer find it.
  form.SetCaption(QStringLiteral("Playing"));
  // Read after the keys, which may scroll the list themselves, so that only scrolling by the
  // command counts.
  const int topRow = list.TopRow();

  DialogWatcher watcher;
  for (const QString& answer : c.answers) watcher.AnswerWith(Typing(answer));
  QTest::mouseClick(c.command == Command::Add ? form.Button1 : form.Button2, Qt::LeftButton);

  EXPECT_EQ(Rows(list), c.expected);
  EXPECT_EQ(list.Row(), c.expectedRow);
  EXPECT_EQ(list.TopRow(), topRow) << "the list does not scroll";
  EXPECT_EQ(form.Caption(), QStringLiteral("Playing"));
  // Add asks for the address first, then the name; Delete asks nothing.
  const QList<std::pair<QString, QString>> asked{{kAddressCaption, kAddressPrompt},
                                                 {kNameCaption, kNamePrompt}};
  // An ASSERT, as the loop below indexes the dialogs by the answers. It also proves where Add
  // stops: an empty or cancelled address must leave one dialog, not two.
  ASSERT_EQ(watcher.Dialogs().size(), c.answers.size());
  for (qsizetype i = 0; i < c.answers.size(); ++i) {
    EXPECT_EQ(watcher.Dialogs()[i].title, asked[i].first);
    EXPECT_EQ(watcher.Dialogs()[i].texts, QStringList{asked[i].second});
  }
}

// In the Insert case two Downs move the cursor from row 1 to 3, and Insert opens a blank row above
// C. Add then fills that blank, N becoming row 3, instead of appending at the end.
const QStringList kFive{"A=a", "B=b", "C=c", "D=d", "E=e"};
// More entries than the list shows at once, so a thirteenth is added out of sight and must neither
// move the cursor from row 1 nor scroll the view.
const QStringList kTwelve{"1=a", "2=b", "3=c", "4=d",  "5=e",  "6=f",
                          "7=g", "8=h", "9=i", "10=j", "11=k", "12=l"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelCommandsTest,
    testing::Values(
        CommandCase{"AddFillsFreshList",
                    {},
                    {},
                    Command::Add,
                    {"mms://tv/1", "Первый"},
                    {"Первый|mms://tv/1"},
                    1},
        CommandCase{"AddFillsBlankMadeByInsert",
                    kFive,
                    {Qt::Key_Down, Qt::Key_Down, Qt::Key_Insert},
                    Command::Add,
                    {"n", "N"},
                    {"A|a", "B|b", "N|n", "C|c", "D|d", "E|e"},
                    3},
        CommandCase{"AddSameNameTwice", {"A=u"}, {}, Command::Add, {"v", "A"}, {"A|u", "A|v"}, 1},
        CommandCase{
            "AddNameWithEqualsAtEnd", {"A=u"}, {}, Command::Add, {"u", "a=b"}, {"A|u", "a=b|u"}, 1},
        CommandCase{"AddNameWithEqualsIntoBlank", {}, {}, Command::Add, {"u", "a=b"}, {"a=b|u"}, 1},
        CommandCase{"AddSpacesAccepted", {}, {}, Command::Add, {" ", " "}, {" | "}, 1},
        CommandCase{"AddBelowVisibleRowsKeepsCursorAndView",
                    kTwelve,
                    {},
                    Command::Add,
                    {"m", "13"},
                    {"1|a", "2|b", "3|c", "4|d", "5|e", "6|f", "7|g", "8|h", "9|i", "10|j", "11|k",
                     "12|l", "13|m"},
                    1},
        CommandCase{"AddEmptyAddressStops", {"A=u"}, {}, Command::Add, {""}, {"A|u"}, 1},
        CommandCase{"AddCancelFirstStops", {"A=u"}, {}, Command::Add, {kCancel}, {"A|u"}, 1},
        CommandCase{
            "AddCancelSecondDropsAddress", {"A=u"}, {}, Command::Add, {"v", kCancel}, {"A|u"}, 1},
        CommandCase{"AddEmptyNameDropsAddress", {"A=u"}, {}, Command::Add, {"v", ""}, {"A|u"}, 1},
        CommandCase{"DeleteKeepsLastEntry", {"A=u"}, {}, Command::Delete, {}, {"A|u"}, 1},
        CommandCase{
            "DeleteSecondOfTwo", {"A=u", "B=v"}, {Qt::Key_Down}, Command::Delete, {}, {"A|u"}, 1},
        CommandCase{"DeleteFirstOfThree",
                    {"A=u", "B=v", "C=w"},
                    {},
                    Command::Delete,
                    {},
                    {"B|v", "C|w"},
                    1}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.label); });

}  // namespace

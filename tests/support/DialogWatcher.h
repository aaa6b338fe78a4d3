#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Answers the modal dialogs that the code under test opens, so that a test does not hang on
// them, and records what each showed. By default every dialog is dismissed (Esc); a test can
// answer instead, e.g. type into an input box and press Enter.
class DialogWatcher : public QObject {
  Q_OBJECT

 public:
  struct Seen {
    QString title;
    QStringList texts;  // every label's text, in widget order
    bool hadIcon = false;
  };
  using Answer = std::function<void(QWidget* dialog)>;

  DialogWatcher();

  // Answers for the next dialogs, in order; once used up, dialogs are dismissed.
  void AnswerWith(Answer answer) { answers_.push_back(std::move(answer)); }
  const QList<Seen>& Dialogs() const { return seen_; }

 private:
  void Poll();

  QTimer timer_;
  QList<Answer> answers_;
  QList<Seen> seen_;
  QWidget* current_ = nullptr;
};

// The window's layout and event wiring.

#include <functional>

#include "app/FullScreenView.h"
#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "channels/playlist/PlaylistDrop.h"
#include "platform/forms/Anchors.h"
#include "platform/forms/Button.h"
#include "platform/forms/DesignScale.h"
#include "platform/forms/Panel.h"
#include "platform/forms/TextHeight.h"
#include "platform/forms/WindowFont.h"

namespace {

// The layout is drawn for a font whose text height is 13 pixels; it is scaled to the
// running system's text height.
constexpr int kDesignTextHeight = 13;
// Panel1 and the buttons end at x = 523, which leaves 9 of the 532 design pixels as the right
// margin.
constexpr QSize kClientSize{532, 523};

// The two columns take 178 + 331 = 509 of the list's 515 design pixels.
constexpr int kNameColumnWidth = 178;
constexpr int kAddressColumnWidth = 331;
constexpr int kRowHeight = 18;

// Changes a copy of the palette and sets it back, so the window's background takes the button
// colour and the other colours stay.
void UseButtonFace(QWidget* window) {
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  window->setPalette(palette);
}

}  // namespace

// The order matters: the font comes first because the scale is measured from it, and the window
// gets its size before any control is anchored to its edges. Creation order is also the tab order.
void TForm1::CreateControls() {
  SetCaption(QStringLiteral("Form1"));
  setFont(WindowFont(logicalDpiY()));
  UseButtonFace(this);
  const DesignScale scale(kDesignTextHeight, TextHeight(font()));
  resize(scale.Apply(kClientSize));

  // Controls are placed before they are anchored: anchoring takes the distances as they stand.
  Panel1 = new TPanel(this);
  Panel1->setGeometry(scale.Apply(QRect(8, 8, 515, 337)));
  Panel1->SetCaption(QStringLiteral("Panel1"));
  // Held on all four sides, the video area takes up the window's growth in both directions.
  SetAnchors(Panel1, Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom);

  ValueListEditor1 = new TValueListEditor(this);
  ValueListEditor1->setGeometry(scale.Apply(QRect(9, 360, 515, 125)));
  ValueListEditor1->SetTitleCaptions(QStringLiteral("Название канала"),
                                     QStringLiteral("URL адрес канала"));
  ValueListEditor1->SetColWidth(0, kNameColumnWidth);
  ValueListEditor1->SetColWidth(1, kAddressColumnWidth);
  ValueListEditor1->SetDefaultRowHeight(kRowHeight);
  // With no top anchor the list keeps its height and moves with the bottom edge, while its width
  // follows the window.
  SetAnchors(ValueListEditor1, Anchor::Left | Anchor::Right | Anchor::Bottom);

  Button1 = new TButton(this);
  Button1->setGeometry(scale.Apply(QRect(367, 491, 75, 25)));
  Button1->setText(QStringLiteral("Добавить"));
  SetAnchors(Button1, Anchor::Right | Anchor::Bottom);

  Button2 = new TButton(this);
  Button2->setGeometry(scale.Apply(QRect(448, 491, 75, 25)));
  Button2->setText(QStringLiteral("Удалить"));
  SetAnchors(Button2, Anchor::Right | Anchor::Bottom);
}

// Needs the controls to exist already, since it sets their handlers and FullScreenView installs an
// event filter on Panel1.
void TForm1::WireEvents() {
  OnCreate = std::bind_front(&TForm1::FormCreate, this);
  OnShow = std::bind_front(&TForm1::FormShow, this);
  OnClose = std::bind_front(&TForm1::FormClose, this);
  OnAppMessage = [this](int message) {
    // Other message numbers are ignored here.
    if (message == WM_GRAPHNOTIFY) WMGraphNotify();
  };
  Panel1->OnResize = std::bind_front(&TForm1::Panel1Resize, this);
  // Made before the double click is wired, because Panel1DblClick uses fullScreen_ without
  // checking it.
  fullScreen_ = std::make_unique<FullScreenView>(*this);
  Panel1->OnDblClick = std::bind_front(&TForm1::Panel1DblClick, this);
  ValueListEditor1->OnDblClick = std::bind_front(&TForm1::ValueListEditor1DblClick, this);
  AcceptPlaylistDrops(ValueListEditor1);
  Button1->OnClick = std::bind_front(&TForm1::Button1Click, this);
  Button2->OnClick = std::bind_front(&TForm1::Button2Click, this);
}

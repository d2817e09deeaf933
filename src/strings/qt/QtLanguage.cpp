/*
 * Lets the strings holder read and relabel Qt windows by wrapping each QObject as a
 * TLanguageComponent. It also converts table bytes to QString and back, and picks a font family
 * that has the glyphs of a character set. ApplyLanguage wraps a window as a form on the stack and
 * hands it to the holder. The holder walks it through ChildCount and Child, which wrap children
 * lazily, once, with their kind fixed when they are wrapped. LabelControl labels one widget
 * directly. MarkRadioGroup only counts if it runs before the group box is wrapped.
 */
#include "strings/qt/QtLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QWidget>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/qt/QtText.h"

namespace kessaro {

namespace {

// Set by MarkRadioGroup and read by KindOf; it is the only thing that tells a radio group from a
// plain group box.
constexpr const char* kRadioGroupProperty = "kessaroRadioGroup";

// Families known to carry the glyphs of a character set, best first.
QStringList FallbackFamilies(std::uint8_t charset) {
  switch (charset) {
    case 128:  // Shift_JIS
    case 129:  // Hangul
    case 134:  // GB2312
    case 136:  // Big5
      return {"WenQuanYi Micro Hei", "Noto Sans CJK JP", "Droid Sans Fallback"};
    case 204:  // Cyrillic
      return {"DejaVu Sans", "Liberation Sans"};
    // Other character sets have no fallback list, so ResolveFontFamily goes straight from the
    // wanted font to the application's family.
    default:
      return {};
  }
}

// "short|long": the tool tip shows the short part, the status bar the long one.
void SetHintOf(QObject* object, const QString& hint) {
  // The split is at the first bar: "Open|Open a file" gives the tool tip "Open" and the status tip
  // "Open a file", "a|b|c" gives "a" and "b|c", and text without a bar goes whole into both.
  const qsizetype bar = hint.indexOf('|');
  const QString shortHint = bar < 0 ? hint : hint.left(bar);
  const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
  // QAction is not a QWidget, so both casts are tried; any other object is left untouched.
  if (auto* action = qobject_cast<QAction*>(object)) {
    action->setToolTip(shortHint);
    action->setStatusTip(longHint);
  } else if (auto* widget = qobject_cast<QWidget*>(object)) {
    widget->setToolTip(shortHint);
    widget->setStatusTip(longHint);
  }
}

// Rejoins what SetHintOf split. When the status tip is empty or equals the tool tip, only the
// short part is returned, so a hint "x" comes back as "x" rather than "x|x".
QString HintOf(const QObject* object) {
  QString shortHint, longHint;
  if (auto* action = qobject_cast<const QAction*>(object)) {
    shortHint = action->toolTip();
    // An action without a tool tip of its own reports its text.
    if (shortHint == QString(action->text()).remove('&')) shortHint.clear();
    longHint = action->statusTip();
  } else if (auto* widget = qobject_cast<const QWidget*>(object)) {
    shortHint = widget->toolTip();
    longHint = widget->statusTip();
  }
  if (longHint.isEmpty() || longHint == shortHint) return shortHint;
  return shortHint + '|' + longHint;
}

// Takes the wanted font if it is installed (names compared without regard to case) and covers the
// script. Otherwise it takes the first installed fallback family, and otherwise the application
// font's family. Character sets not named below are checked against Latin.
QString ResolveFontFamily(std::uint8_t charset, const std::string& fontName) {
  const QString wanted = QString::fromStdString(fontName);
  const QStringList installed = QFontDatabase::families();
  auto has = [&installed](const QString& family) {
    return installed.contains(family, Qt::CaseInsensitive);
  };
  if (!wanted.isEmpty() && has(wanted)) {
    // An installed font is taken only when it covers the character set's script.
    const QFontDatabase::WritingSystem system = charset == 128   ? QFontDatabase::Japanese
                                                : charset == 129 ? QFontDatabase::Korean
                                                : charset == 134 ? QFontDatabase::SimplifiedChinese
                                                : charset == 136 ? QFontDatabase::TraditionalChinese
                                                : charset == 204 ? QFontDatabase::Cyrillic
                                                                 : QFontDatabase::Latin;
    if (QFontDatabase::writingSystems(wanted).contains(system)) return wanted;
  }
  for (const QString& family : FallbackFamilies(charset))
    if (has(family)) return family;
  return QApplication::font().family();
}

// Only direct children count, in the order findChildren returns them; a button under another child
// widget is not an item.
QList<QRadioButton*> RadioItems(QGroupBox* box) {
  return box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// One QObject seen as a named component; its children are wrapped on first use.
class QtComponent : public TLanguageComponent {
 public:
  // The kind is fixed here, so a group box marked with MarkRadioGroup after it was wrapped stays a
  // GroupBox; object_ is not owned and strings_ must outlive the component.
  QtComponent(QObject* object, const TStringsHolder& strings, bool isForm)
      : object_(object), strings_(strings), kind_(KindOf(object, isForm)) {}

  std::string Name() const override { return object_->objectName().toStdString(); }
  TComponentKind Kind() const override { return kind_; }

  std::string Caption() const override { return Bytes(QtCaption()); }
  // Every matching cast is applied. An object that matches none, such as a plain widget that is
  // not the form, keeps its text.
  void SetCaption(const std::string& text) override {
    const QString t = InterfaceText(text, strings_);
    if (kind_ == TComponentKind::Form) static_cast<QWidget*>(object_)->setWindowTitle(t);
    if (auto* a = qobject_cast<QAction*>(object_)) a->setText(t);
    if (auto* m = qobject_cast<QMenu*>(object_)) m->setTitle(t);
    if (auto* tb = qobject_cast<QToolBar*>(object_)) tb->setWindowTitle(t);
    if (auto* l = qobject_cast<QLabel*>(object_)) l->setText(t);
    if (auto* b = qobject_cast<QAbstractButton*>(object_)) b->setText(t);
    if (auto* g = qobject_cast<QGroupBox*>(object_)) g->setTitle(t);
  }

  std::string Hint() const override { return Bytes(HintOf(object_)); }
  void SetHint(const std::string& text) override {
    SetHintOf(object_, InterfaceText(text, strings_));
  }

  // Combo boxes report their item texts and group boxes their direct radio buttons' texts; every
  // other kind gives an empty list.
  std::vector<std::string> Items() const override {
    std::vector<std::string> items;
    if (auto* combo = qobject_cast<QComboBox*>(object_))
      for (int i = 0; i < combo->count(); ++i) items.push_back(Bytes(combo->itemText(i)));
    if (auto* box = qobject_cast<QGroupBox*>(object_))
      for (QRadioButton* r : RadioItems(box)) items.push_back(Bytes(r->text()));
    return items;
  }
  // A combo box takes the lines as its items, keeping the selection's index where it can (and
  // selecting nothing where it cannot, rather than the first item); a radio group relabels the
  // buttons it has.
  void SetItems(const std::vector<std::string>& items) override {
    if (auto* combo = qobject_cast<QComboBox*>(object_)) {
      const int current = combo->currentIndex();
      combo->clear();
      for (const std::string& item : items) combo->addItem(InterfaceText(item, strings_));
      // With item 3 selected and two new items, nothing is selected; an index of -1 stays -1
      // because -1 is below any count.
      combo->setCurrentIndex(current < combo->count() ? current : -1);
    }
    if (auto* box = qobject_cast<QGroupBox*>(object_)) {
      const QList<QRadioButton*> buttons = RadioItems(box);
      // Runs to the shorter of the two lists: extra items are dropped, and extra buttons keep
      // their old text.
      for (qsizetype i = 0; i < buttons.size() && i < qsizetype(items.size()); ++i)
        buttons[i]->setText(InterfaceText(items[std::size_t(i)], strings_));
    }
  }

  // Qt sets WA_SetFont only when setFont was called on the widget itself, so an inherited font
  // does not count as its own.
  bool HasOwnFont() const override {
    auto* widget = qobject_cast<QWidget*>(object_);
    return widget != nullptr && widget->testAttribute(Qt::WA_SetFont);
  }
  // Only the family changes; size and style stay as they were. Objects that are not widgets, such
  // as actions, are skipped.
  void SetFont(std::uint8_t charset, const std::string& fontName) override {
    auto* widget = qobject_cast<QWidget*>(object_);
    if (widget == nullptr) return;
    QFont font = widget->font();
    font.setFamilies({InterfaceFontFamily(charset, fontName)});
    widget->setFont(font);
  }

  int ChildCount() const override {
    Wrap();
    return static_cast<int>(children_.size());
  }
  // The index is not checked; callers keep it below ChildCount.
  TLanguageComponent* Child(int index) override {
    Wrap();
    return children_[std::size_t(index)].get();
  }

 private:
  // QRadioButton and QCheckBox derive from QAbstractButton, so they must be tested before it, or
  // both would come out as Button; isForm overrides every test.
  static TComponentKind KindOf(const QObject* o, bool isForm) {
    if (isForm) return TComponentKind::Form;
    if (qobject_cast<const QAction*>(o)) return TComponentKind::Action;
    if (qobject_cast<const QMenu*>(o)) return TComponentKind::MenuItem;
    if (qobject_cast<const QToolBar*>(o)) return TComponentKind::Toolbar;
    if (qobject_cast<const QLabel*>(o)) return TComponentKind::Label;
    if (qobject_cast<const QRadioButton*>(o)) return TComponentKind::RadioButton;
    if (qobject_cast<const QCheckBox*>(o)) return TComponentKind::CheckBox;
    if (qobject_cast<const QAbstractButton*>(o)) return TComponentKind::Button;
    if (qobject_cast<const QComboBox*>(o)) return TComponentKind::ComboBox;
    if (qobject_cast<const QGroupBox*>(o))
      return o->property(kRadioGroupProperty).toBool() ? TComponentKind::RadioGroup
                                                       : TComponentKind::GroupBox;
    return TComponentKind::Other;
  }

  // Same order of tests as SetCaption, but the first match wins.
  QString QtCaption() const {
    if (kind_ == TComponentKind::Form) return static_cast<QWidget*>(object_)->windowTitle();
    if (auto* a = qobject_cast<QAction*>(object_)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(object_)) return m->title();
    if (auto* tb = qobject_cast<QToolBar*>(object_)) return tb->windowTitle();
    if (auto* l = qobject_cast<QLabel*>(object_)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(object_)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(object_)) return g->title();
    return {};
  }

  std::string Bytes(const QString& text) const { return InterfaceBytes(text, strings_); }

  // The inner widgets of a combo box (its list view and the like) carry no texts of ours.
  void Wrap() const {
    if (wrapped_) return;
    wrapped_ = true;
    if (kind_ == TComponentKind::ComboBox) return;
    for (QObject* child : object_->children())
      children_.push_back(std::make_unique<QtComponent>(child, strings_, false));
  }

  QObject* object_;
  const TStringsHolder& strings_;
  TComponentKind kind_;
  mutable bool wrapped_ = false;
  // Owns the wrapped children; it is mutable together with wrapped_ so the const accessors can
  // wrap lazily.
  mutable std::vector<std::unique_ptr<QtComponent>> children_;
};

}  // namespace

// Qt gets bare LF line breaks; InterfaceBytes turns them back into CR LF.
QString InterfaceText(const std::string& bytes, const TStringsHolder& strings) {
  QString text = DataText(strings.LanguageID, bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Normalising to LF first keeps existing CR LF pairs from doubling: "a\r\nb\nc" becomes "a\nb\nc"
// and then "a\r\nb\r\nc".
std::string InterfaceBytes(const QString& text, const TStringsHolder& strings) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace('\n', QStringLiteral("\r\n"));
  return DataBytes(strings.LanguageID, crlf);
}

// Answers are kept for the life of the process, keyed by character set and font name, so a font
// installed later is not seen for a key already asked.
QString InterfaceFontFamily(std::uint8_t charset, const std::string& fontName) {
  // The font database is slow to ask; a language asks the same question for every window.
  static std::map<std::pair<std::uint8_t, std::string>, QString> known;
  const auto key = std::make_pair(charset, fontName);
  if (const auto it = known.find(key); it != known.end()) return it->second;
  return known[key] = ResolveFontFamily(charset, fontName);
}

// A null window is ignored; the form component and its wrapped children live only for this call.
void ApplyLanguage(QWidget* window, bool atConstruction, TStringsHolder& strings) {
  if (window == nullptr) return;
  QtComponent form(window, strings, true);
  strings.ApplyLanguage(form, atConstruction);
}

void ApplyLanguageToAllWindows(TStringsHolder& strings) {
  // Popups, tool tips and desktop widgets are skipped; each other top-level widget is relabelled
  // as not at construction.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
    ApplyLanguage(window, false, strings);
  }
}

void LabelControl(QWidget* widget, TControlID id, const TStringsHolder& strings) {
  widget->setObjectName(QString::fromLatin1(ControlName(id)));
  QtComponent component(widget, strings, false);
  // A combo box takes the caption's lines as its items, while any other widget takes the whole
  // caption.
  if (component.Kind() == TComponentKind::ComboBox)
    component.SetItems(SplitLines(strings.Caption(id)));
  else
    component.SetCaption(strings.Caption(id));
  // The hint is set only when the table has one, so a widget keeps its own hint otherwise.
  if (!strings.Hint(id).empty()) component.SetHint(strings.Hint(id));
}

QString CaptionText(TControlID id, const TStringsHolder& strings) {
  return InterfaceText(strings.Caption(id), strings);
}

QString OutputText(TOutputID id, const TStringsHolder& strings) {
  return InterfaceText(strings.Output(id), strings);
}

void MarkRadioGroup(QGroupBox* box) {
  // The mark only takes effect if it is set before the window is next wrapped by ApplyLanguage.
  if (box != nullptr) box->setProperty(kRadioGroupProperty, true);
}

}  // namespace kessaro

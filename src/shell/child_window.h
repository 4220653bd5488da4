#pragma once

#include <QWidget>

class QMdiSubWindow;

namespace kestrano {

struct Context;
class Dialogs;
class EntryKeys;

// Every working window inside the main window: it remembers its position per
// caption and keeps the operator out while another window holds an unsaved
// entry.
class ChildWindow : public QWidget {
    Q_OBJECT
  public:
    // How the operator is sent back to a window with an unsaved entry.
    enum class GuardStyle {
        FocusOther,         // "... in <caption>", the focus moves there
        BringOtherToFront,  // "... in <caption>.", that window comes to the front
    };

    // Button captions of the two states.
    static inline const QString kNewCaption = QStringLiteral("&New");
    static inline const QString kSaveCaption = QStringLiteral("&Save");
    static inline const QString kEditCaption = QStringLiteral("&Edit");
    static inline const QString kCancelCaption = QStringLiteral("&Cancel");
    static inline const QString kCloseCaption = QStringLiteral("&Close");

    ChildWindow(Context& ctx, Dialogs& dialogs, const QString& windowName,
                QWidget* parent = nullptr);

    // The window's name, the same for every instance of one window design.
    QString windowName() const { return objectName(); }
    // True while an entry is being edited.
    virtual bool isEditing() const { return false; }
    virtual GuardStyle guardStyle() const { return GuardStyle::FocusOther; }
    // Whether a remembered position is moved back inside the main window.
    virtual bool keepsInsideMainWindow() const { return true; }
    // A frame of fixed size, without minimise and maximise buttons.
    virtual bool hasFixedFrame() const { return false; }
    // Opens filling the main window; its remembered position is where it goes
    // when the operator restores it.
    virtual bool opensMaximised() const { return false; }

    // Gives the keyboard focus to the window when it opens or comes to the
    // front, unless one of its own widgets holds it already.
    void takeFocus();

    QMdiSubWindow* subWindow() const;
    // Closes the window, with its frame inside the main window.
    void closeWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Refuses the close (after telling the operator) while an entry is edited.
    virtual bool canClose() { return true; }
    // Enter as Tab and select-on-entry for every input below this window, and
    // Enter on a focused button presses it.
    void installEntryKeys();
    // Where takeFocus() puts the focus: the first widget that takes it.
    virtual void placeFocus();

    Context& m_ctx;
    Dialogs& m_dialogs;

  private:
    EntryKeys* m_keys = nullptr;
};

}  // namespace kestrano

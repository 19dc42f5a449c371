#pragma once
// Dialogs look like dialogs, with or without a window manager: a thin frame
// around each dialog, the window behind a modal dialog dimmed while it is
// open, and no dialog larger than its screen.
class QApplication;
class QDialog;
class QVBoxLayout;
class QWidget;

namespace vantero {

// Watches every dialog of the application: frames it, dims the window
// behind it and keeps it inside the screen's free area (fitDialogToScreen).
// Calling it twice adds nothing.
void installDialogLook(QApplication& app);

// The dim layer over the window behind dialog while it is shown, or null.
QWidget* dialogDimLayer(const QDialog* dialog);

// Shrinks a dialog larger than the free area of its screen (less its
// window frame) to that area; its content then scrolls or squeezes. The
// last guard only: dialogs wrap their texts to fit on their own.
void fitDialogToScreen(QDialog& dialog);

// width wide (wider when a line cannot wrap) and as tall as its wrapped
// texts need.
void fitDialogToText(QDialog& dialog, int width);

// A frameless scroll area appended to the dialog's column, holding a content
// widget of the given width for the caller to fill.
QWidget* addScrollingContent(QVBoxLayout* dialogColumn, int width);

}  // namespace vantero

#pragma once
// Dialogs look like dialogs, with or without a window manager: a thin frame
// around each dialog, and the window behind a modal dialog dimmed while it
// is open.
class QApplication;
class QDialog;
class QVBoxLayout;
class QWidget;

namespace vantero {

// Watches every dialog of the application. Calling it twice adds nothing.
void installDialogLook(QApplication& app);

// The dim layer over the window behind dialog while it is shown, or null.
QWidget* dialogDimLayer(const QDialog* dialog);

// width wide (wider when a line cannot wrap) and as tall as its wrapped
// texts need.
void fitDialogToText(QDialog& dialog, int width);

// A frameless scroll area appended to the dialog's column, holding a content
// widget of the given width for the caller to fill.
QWidget* addScrollingContent(QVBoxLayout* dialogColumn, int width);

}  // namespace vantero

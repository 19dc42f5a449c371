/*
 * Runs Qt's own open, save and folder dialogs with German texts and hands back the chosen path.
 * Callers reach them through fileDialogs(), which returns the installed set or else the built-in
 * one. The built-in methods set a dialog up, run it with runFileDialog and pass an accepted path
 * through remember, so that the next dialog starts in that folder. pickTextFile, chooseFolder and
 * ShellTextFileDialog go the same way, so an installed set answers them too. installed and
 * lastFolder are shared without a lock, so calls belong on the GUI thread.
 */
#include "shell/file_dialogs.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>
#include <algorithm>

#include "document/format_error.hpp"
#include "shell/file_kinds.hpp"

namespace vantero {
namespace {

// Qt's file model: 0 name, 1 size, 2 type, 3 date modified.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// Changes only the display text of two columns; other roles, such as icons and alignment, pass
// through from the file model.
class GermanFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // QFileDialog::setProxyModel makes its own file model the source. With another source, or
        // none, the cast gives null and the base class answers alone.
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files != nullptr && role == Qt::DisplayRole &&
            (index.column() == kSizeColumn || index.column() == kDateColumn)) {
            // The file model only understands its own indexes, so the proxy's index is mapped
            // before it is asked.
            const QModelIndex source = mapToSource(index);
            const QLocale program;  // German from the start (application_setup)
            if (index.column() == kDateColumn) return program.toString(files->lastModified(source), QLocale::ShortFormat);
            // A folder falls through to the model's own text, as the columns not handled here do.
            if (!files->isDir(source)) return program.formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Within 1366 × 768 with room for the window's frame.
constexpr int kDialogWidthPx = 1040;
constexpr int kDialogHeightPx = 600;

// Qt sizes its columns for English words: the German places ("Computer"),
// sizes ("60,5 KiB") and kinds ("Verzeichnis", "PDF-Dokument") were cut.
// The places get the width of their longest name, the columns after the
// name that of their longest entry, and the name the rest.
void fitGermanTexts(QFileDialog& dialog) {
    dialog.resize(kDialogWidthPx, kDialogHeightPx);
    // The names are those Qt gives its inner widgets. Where one isn't found, the pointer is null
    // and that part of the layout stays as Qt made it.
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places != nullptr && splitter != nullptr && splitter->count() == 2) {
        // With a longest name of 150 pixels and a frame of 1, the places get 150 + 2 + 16 = 168
        // and the file list 1040 - 168 = 872.
        const int placesWidth = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 16;
        splitter->setSizes({placesWidth, std::max(0, kDialogWidthPx - placesWidth)});
    }
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // While it is on, stretching the last section overrides that section's resize mode, and
        // the date column would not follow its contents.
        header->setStretchLastSection(false);
        // Without an index the mode applies to every section, so the name column gets its Stretch
        // afterwards; in the other order it would be lost.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

// Qt's own dialog in the program's language, over parent.
void useOwnDialog(QFileDialog& dialog) {
    // Has to come first: the sidebar, splitter and tree that fitGermanTexts looks for exist only
    // in Qt's own dialog, and a native one would ignore the proxy model.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    showGermanFileColumns(dialog);
    fitGermanTexts(dialog);
    dialog.setDirectory(fileDialogStartFolder());
}

}  // namespace

// exec returns once the dialog has closed. The popups are dealt with while the dialog object still
// exists, as closePopupsLeftBy reads its parent.
int runFileDialog(QFileDialog& dialog) {
    const int code = dialog.exec();
    closePopupsLeftBy(dialog);
    return code;
}

void closePopupsLeftBy(QDialog& dialog) {
    // A few rounds: a popup may hold another.
    for (int round = 0; round < 4; ++round) {
        // Closing the active popup uncovers the one beneath it for the next round. The fixed
        // number of rounds also ends the loop when a popup refuses to close.
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) break;
        popup->close();
    }
    // The window behind takes the keyboard again, as after a click on a button.
    QWidget* behind = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    // activeWindow() names a top-level window, so the comparison needs the parent's window() and
    // not the parent, which may be a widget deep inside a page.
    if (behind != nullptr && behind->isVisible() && QApplication::activeWindow() != behind) behind->activateWindow();
}

namespace {

// The built-in set. Its dialogs live on the stack for one call, and only an accepted choice
// reaches remember, so cancelling leaves the start folder as it was.
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName, const QString& mimeType) override {
        QFileDialog dialog(parent);
        prepareSaveDialog(dialog, suggestedName, mimeType);
        // front() needs a non-empty list, so an accepted dialog without a selection counts as
        // cancelled.
        if (runFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return remember(dialog.selectedFiles().front(), false);
    }
    std::optional<QString> openFile(QWidget* parent, const QString& typeLabel, const QStringList& extensions) override {
        QFileDialog dialog(parent);
        useOwnDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!extensions.isEmpty()) {
            QStringList patterns;
            for (const auto& e : extensions) patterns << QStringLiteral("*.") + e;
            // Qt reads the patterns from the parentheses, separated by spaces: "Bild" with png and
            // jpg gives "Bild (*.png *.jpg)". Without extensions no filter is set.
            dialog.setNameFilter(typeLabel + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")"));
        }
        if (runFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString path = dialog.selectedFiles().front();
        if (path.isEmpty()) return std::nullopt;
        return remember(path, false);
    }
    std::optional<QString> pickFolder(QWidget* parent, const QString& confirmLabel) override {
        QFileDialog dialog(parent);
        useOwnDialog(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        // Qt heeds ShowDirsOnly only in Directory mode, so the two settings belong together.
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, confirmLabel);
        if (runFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return remember(dialog.selectedFiles().front(), true);
    }

private:
    // A folder is kept as it is, a file by the folder it lies in: "/a/b/c.pdf" leaves "/a/b". The
    // path itself is returned unchanged.
    static QString remember(const QString& path, bool isFolder) {
        rememberFileDialogFolder(isFolder ? path : QFileInfo(path).absolutePath());
        return path;
    }
};

// Not owned: whoever installs a set keeps it alive until setFileDialogs is called with another one
// or nullptr.
FileDialogs* installed = nullptr;
QString lastFolder;

}  // namespace

void prepareSaveDialog(QFileDialog& dialog, const QString& suggestedName, const QString& mimeType) {
    useOwnDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const SaveFileKind kind = saveFileKind(suggestedName, mimeType);
    // For an unknown kind the filter is empty and Qt's defaults stay. For "plan.pdf" the list
    // shows *.pdf, and a name typed as "plan" comes back as "plan.pdf".
    if (!kind.filter.isEmpty()) {
        dialog.setNameFilter(kind.filter);
        dialog.setDefaultSuffix(kind.defaultSuffix);
    }
    dialog.selectFile(suggestedName);
}

void showGermanFileColumns(QFileDialog& dialog) {
    // A second call keeps the proxy already in place. GermanFileColumns has no Q_OBJECT, so
    // qobject_cast could not tell it from its base class.
    if (dynamic_cast<GermanFileColumns*>(dialog.proxyModel()) != nullptr) return;
    dialog.setProxyModel(new GermanFileColumns(&dialog));
}

FileDialogs& fileDialogs() {
    static QtFileDialogs qtDialogs;
    // Chosen anew on each call; a reference kept by a caller would miss a later setFileDialogs.
    return installed ? *installed : qtDialogs;
}

void setFileDialogs(FileDialogs* dialogs) { installed = dialogs; }

std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& confirmLabel) {
    const std::optional<QString> folder = fileDialogs().pickFolder(parent, confirmLabel);
    // An empty path counts as cancelled, whichever set of dialogs answered.
    if (!folder || folder->isEmpty()) return std::nullopt;
    return std::filesystem::path(folder->toStdString());
}

QString fileDialogStartFolder() {
    // Tested on each call, since the folder may have been deleted or its drive removed after it
    // was remembered.
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void rememberFileDialogFolder(const QString& folder) { lastFolder = folder; }

// Only cancelling gives nothing; a file that is too large or can't be opened throws, so callers
// have to handle both.
std::optional<std::string> pickTextFile(QWidget* parent, const QStringList& extensions, qint64 limitBytes,
                                        const QString& typeLabel) {
    const auto path = fileDialogs().openFile(parent, typeLabel, extensions);
    if (!path) return std::nullopt;
    QFile file(*path);
    // Refuses a large file before it is opened or read.
    if (QFileInfo(*path).size() > limitBytes) throw FormatError("Datei ist zu groß.");
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // Read one byte past the limit: the file may have grown since the size test.
    const QByteArray bytes = file.read(limitBytes + 1);
    // A file of exactly limitBytes passes. With the default of 8388608, a read that brings 8388609
    // bytes is refused.
    if (bytes.size() > limitBytes) throw FormatError("Datei ist zu groß.");
    return bytes.toStdString();
}

std::optional<std::filesystem::path> ShellTextFileDialog::chooseFile(const std::string& typeLabel,
                                                                    const std::vector<std::string>& extensions) {
    QStringList patterns;
    for (const std::string& extension : extensions) patterns << QString::fromStdString(extension);
    // parent_ turns null when its widget is destroyed, so openFile then gets no parent instead of
    // a dangling pointer.
    const auto path = fileDialogs().openFile(parent_.data(), QString::fromStdString(typeLabel), patterns);
    if (!path) return std::nullopt;
    return std::filesystem::path(path->toStdString());
}

}  // namespace vantero

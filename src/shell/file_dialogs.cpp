#include "shell/file_dialogs.hpp"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "document/format_error.hpp"

namespace vantero {
namespace {

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(fileDialogStartFolder());
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return remember(dialog.selectedFiles().front(), false);
    }
    std::optional<QString> openFile(QWidget* parent, const QString& typeLabel, const QStringList& extensions) override {
        QString filter;
        if (!extensions.isEmpty()) {
            QStringList patterns;
            for (const auto& e : extensions) patterns << QStringLiteral("*.") + e;
            filter = typeLabel + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
        }
        const QString path = QFileDialog::getOpenFileName(parent, QString(), fileDialogStartFolder(), filter);
        if (path.isEmpty()) return std::nullopt;
        return remember(path, false);
    }
    std::optional<QString> pickFolder(QWidget* parent, const QString& confirmLabel) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, confirmLabel);
        dialog.setDirectory(fileDialogStartFolder());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return remember(dialog.selectedFiles().front(), true);
    }

private:
    static QString remember(const QString& path, bool isFolder) {
        rememberFileDialogFolder(isFolder ? path : QFileInfo(path).absolutePath());
        return path;
    }
};

FileDialogs* installed = nullptr;
QString lastFolder;

}  // namespace

FileDialogs& fileDialogs() {
    static QtFileDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void setFileDialogs(FileDialogs* dialogs) { installed = dialogs; }

std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& confirmLabel) {
    const std::optional<QString> folder = fileDialogs().pickFolder(parent, confirmLabel);
    if (!folder || folder->isEmpty()) return std::nullopt;
    return std::filesystem::path(folder->toStdString());
}

QString fileDialogStartFolder() {
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void rememberFileDialogFolder(const QString& folder) { lastFolder = folder; }

std::optional<std::string> pickTextFile(QWidget* parent, const QStringList& extensions, qint64 limitBytes,
                                        const QString& typeLabel) {
    const auto path = fileDialogs().openFile(parent, typeLabel, extensions);
    if (!path) return std::nullopt;
    QFile file(*path);
    if (QFileInfo(*path).size() > limitBytes) throw FormatError("Datei ist zu groß.");
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // Read one byte past the limit: the file may have grown since the size test.
    const QByteArray bytes = file.read(limitBytes + 1);
    if (bytes.size() > limitBytes) throw FormatError("Datei ist zu groß.");
    return bytes.toStdString();
}

std::optional<std::filesystem::path> ShellTextFileDialog::chooseFile(const std::string& typeLabel,
                                                                    const std::vector<std::string>& extensions) {
    QStringList patterns;
    for (const std::string& extension : extensions) patterns << QString::fromStdString(extension);
    const auto path = fileDialogs().openFile(parent_.data(), QString::fromStdString(typeLabel), patterns);
    if (!path) return std::nullopt;
    return std::filesystem::path(path->toStdString());
}

}  // namespace vantero

#include "shell/application_setup.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

#include "shell/app_theme.hpp"
#include "shell/dialog_look.hpp"
#include "shell/input_guard.hpp"
#include "shell/licence_registry.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {

void useGermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

bool loadQtGermanTexts(QApplication& app) {
    static QTranslator* loaded = nullptr;
    if (loaded) return true;
    useGermanLocale();
    auto* translator = new QTranslator(&app);
    // qtbase holds the texts of the widgets' own dialogs and buttons.
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    loaded = translator;
    return true;
}

void keepFileNumbersInCForm() { std::setlocale(LC_NUMERIC, "C"); }

void setUpApplication(QApplication& app) {
    // Before any worker thread starts: setlocale is process-wide.
    keepFileNumbersInCForm();
    useGermanLocale();
    // The desktop's dialogs speak the desktop's language; Qt's own speak
    // the program's (see file_dialogs).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    loadApplicationFonts(QString::fromStdString(assetsDirectory()));
    applyAppTheme(app, buildAppTheme());
    loadQtGermanTexts(app);
    installDialogLook(app);
    installInputGuard();
    registerLicenceTexts();
}

}  // namespace vantero

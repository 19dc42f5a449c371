#pragma once
// What the program sets up on its application before the first window.
class QApplication;

namespace vantero {

// Fonts, theme, Qt's German texts, the look of dialogs and the licence texts.
void setUpApplication(QApplication& app);

// Qt's own texts (standard buttons, file, colour and message dialogs) in
// German, from Qt's translation files; true when they were found.
bool loadQtGermanTexts(QApplication& app);

}  // namespace vantero

#pragma once
// What the program sets up on its application before the first window.
class QApplication;

namespace vantero {

// Numbers in files in C form, the German locale, Qt's own dialogs instead
// of the desktop's, fonts, theme, Qt's German texts, the look of dialogs,
// the input guard and the licence texts.
void setUpApplication(QApplication& app);

// Qt sets the C library's locale from the environment when the application
// starts; on a German desktop printf would then write and strtod read
// decimal commas in files, drawings and price lists. This puts LC_NUMERIC
// back to "C"; what the user reads is formatted by our own German writers
// and QLocale, which it does not touch.
void keepFileNumbersInCForm();

// The locale of every QLocale() and widget of the program: de_DE, whatever
// LANG says (it is often unset or "C" under a bare X server). The C
// library's locale stays as keepFileNumbersInCForm leaves it.
void useGermanLocale();

// Qt's own texts (standard buttons, file, colour and message dialogs) in
// German, from Qt's translation files, and the German locale; true when
// the texts were found.
bool loadQtGermanTexts(QApplication& app);

}  // namespace vantero

#pragma once

namespace qv {

// Loads Qt's own Simplified-Chinese texts (standard buttons, file dialogs, context menus) from
// the distribution's translation files, once per application: every box, the component
// libraries' included, then speaks Chinese. False when the files are not installed; the program
// then shows Qt's English texts.
bool InstallQtTranslations();

} // namespace qv

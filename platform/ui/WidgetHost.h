#pragma once

namespace qv::ui {

// True when this process can show windows: a QApplication runs on it. A host without one (a
// QCoreApplication, or no application object at all) must get failures, never a widget, which
// would end the process.
bool widgetsAvailable();

} // namespace qv::ui

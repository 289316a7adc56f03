// Writes screenshots of the main window, the master-data pages with their dialogs, the bill
// window, the account-set windows and the server windows into the folder given as the only
// argument.
// Every window runs on a fresh account set filled with sample rows; prompts and modal windows
// are worked through the same seams the window tests use, so nothing waits for a person.
//
//   QT_QPA_PLATFORM=offscreen chenglan_shots /tmp/shots
#include "Shots.h"

using namespace cl;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: chenglan_shots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QDir(args.at(1)).absolutePath();
    shots::setOutputFolder(out);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "chenglan_shots: cannot create %s\n", qPrintable(out));
        return 2;
    }
    ScriptedPrompter prompts; // messages are noted, never shown
    using namespace shots;
    for (const auto& step : {mainWindow, operators, products, partners, warehouses, billWindow, inboundBill, outboundBill, accountSets, configWindows, pickerWindows, exitDialog, importWindows, adminWindows, billRegisters, transferBill, stockTakeBill, transferAndStockTakeRegisters, stockView, reportDesigner, inOutReports, reportWindows, accountPages, salesStatistics}) {
        try {
            step();
        } catch (const std::exception& e) {
            shots::check(false, e.what());
        }
    }
    return shots::failures() == 0 ? 0 : 1;
}


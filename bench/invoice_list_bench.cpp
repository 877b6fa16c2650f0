// A keystroke in the search of the invoice screen's closed tab over 20,000 invoices (nearly all closed,
// with their lines, receipts, reminder and dunning mails, prescriptions, appointments and patients)
// against the same over 200, in the real encrypted cache: from the changed search text to the first
// complete frame with the filtered rows, rendered by the helper program invoice_list_frames (a GUI
// application of its own). Frame, header and visible rows are the same at both sizes, so the ratio
// shows only what grows with the list. Measured on the shared build machine: 52 to 62 ms at 200, 69 to
// 102 ms at 20,000 (ratio 1.3 to 1.6); the first search after the invoices arrived reads the searched
// texts of every row once: 13 to 22 and 100 to 150 ms. (A table that built a delegate for every row
// took 2.8 to 3 and 7 GB at 20,000.)
#include "list_search_keystrokes.h"

namespace {

void BM_InvoiceList20000Vs200(benchmark::State& state) {
    halvex::bench::measureListSearch(state, QStringLiteral(HALVEX_INVOICE_LIST_FRAMES_PATH), "invoices", "the invoice list helper failed");
}
BENCHMARK(BM_InvoiceList20000Vs200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

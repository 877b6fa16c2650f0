// A keystroke in the search of the invoice screen's closed tab over 20,000 invoices (nearly all closed,
// with their lines, receipts, reminder and dunning mails, prescriptions, appointments and patients)
// against the same over 200, in the real encrypted cache: from the changed search text to the first
// complete frame with the filtered rows, rendered by the helper program invoice_list_frames (a GUI
// application of its own). Frame, header and visible rows are the same at both sizes, so the ratio
// shows only what grows with the list. Measured on the shared build machine: 58 ms at 200, 108 ms at
// 20,000 (ratio 1.86); the first search after the invoices arrived reads the searched texts of every
// row once: 25 and 200 ms.
#include "list_search_keystrokes.h"

namespace {

void BM_InvoiceList20000Vs200(benchmark::State& state) {
    halvex::bench::measureListSearch(state, QStringLiteral(HALVEX_INVOICE_LIST_FRAMES_PATH), "invoices", "the invoice list helper failed");
}
BENCHMARK(BM_InvoiceList20000Vs200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

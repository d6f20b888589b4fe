// vexamor-cli: the application's commands without windows, for scripts and laboratories' tools.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <charconv>
#include <iostream>
#include <thread>
#include <optional>
#include <string>
#include <string_view>

#include "app_handle.hpp"
#include "batch.hpp"
#include "seed_option.hpp"
#include "standard_streams.hpp"
#include "verify.hpp"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view usage = R"(Upotreba:
  vexamor-cli call NAREDBA [ARGUMENTI_JSON]
      Izvodi jednu naredbu (ARGUMENTI_JSON je objekt, zadano {}). Odgovor ispisuje kao JSON na
      standardni izlaz (izlazni kod 0) ili poruku greške na standardni izlaz za greške (kod 1).
  vexamor-cli batch [--jobs N] [--reports MAPA]
      Čita jedan zahtjev po retku sa standardnog ulaza, {"command": NAREDBA, "args": {...}}, i za
      svaki ispisuje jedan redak {"ok": VRIJEDNOST} ili {"error": PORUKA}, istim redom. Izračune
      izvodi N radnika istodobno (zadano: broj jezgri); naredbe postavki, loga, izvještaja i
      prozora izvode se jedna po jedna, redom kojim su zadane. Uz --seed svaki redak vuče sa
      sjemenom izvedenim iz broja N i rednog broja retka, pa izlaz ne ovisi o broju radnika.
      Uz --reports svaki izračun dobiva i PDF izvještaj u MAPI (report-000001.pdf za 1. redak;
      obrazac iz člana "form" retka), a redak odgovora i "report": PUTANJA ili "report_error".
  vexamor-cli --seed N call|batch ...
      Bootstrap granica BMC metoda probit, logit i Weibull (ponovno izvlačenje organizama svake
      skupine) vuče sa sjemenom izvedenim iz broja N (cijeli broj od 0 do 18446744073709551615)
      i rednog broja retka; mijenjaju se samo bootstrap vrijednosti. Bez --seed sjeme slijedi iz
      samog zahtjeva (naredbe i brojeva), pa isti zahtjev uvijek daje isti odgovor.
  vexamor-cli verify IZVJEŠTAJ.pdf
      Provjerava izvještaj: SHA-256 priložene analize (vexamor-analysis.json) mora odgovarati
      ispisanome, a analiza ponovljena s istim zahtjevom i sjemenom mora dati iste brojeve.
      Izlazni kod 0 i "potvrđeno" kad se sve slaže; 1 s prvom razlikom (kontrolni zbroj, verzija,
      vrijednost); 2 za datoteku koja nije izvještaj programa Vexamor ili je oštećena.
  vexamor-cli --help
      Ispisuje ovu pomoć.

Naredbe: calculate_lc50, calculate_logit, calculate_weibull, calculate_spearman_karber,
calculate_trimmed_spearman_karber, calculate_probit_ml, calculate_logit_ml, calculate_weibull_ml,
present_result, save_settings, load_settings, check_log_exists, save_log_csv, read_log_header,
read_log_format, append_log_entry, generate_pdf, open_help_window, read_observations_csv,
open_observations_csv (samo u prozoru aplikacije).
Naredbe izračuna primaju "data" te po izboru "control" {"total", "dead"} i "control_limit";
calculate_trimmed_spearman_karber još i "trim" (od 0 do 0.5, bez 0.5). Umjesto "data" primaju i
"observations" {"times", "endpoint", "groups"} (posude i vremena opažanja): odgovor je tada
{"endpoint", "times": [{"time", "result", ...}]}, jedan zapis po vremenu.
present_result i save_log_csv primaju {"form": {...}, "analysis": {"command", "args"}} (izračunaj
pa prikaži ili zapiši) ili {"form": {...}, "command", "result", "data"} (prikazani rezultat);
save_log_csv i dalje prima i "csvContent" s "needsHeader".
Kod "call" poruke spremanja postavki i izvještaja idu na standardni izlaz prije odgovora, kao i
u desktop aplikaciji; kod "batch" idu na standardni izlaz za greške, pa je standardni izlaz samo
JSON redci. Dijagnostika metode Spearman-Kärber uvijek ide na standardni izlaz za greške.
Ako se odgovor ne može zapisati (pun disk, zatvorena cijev) ili se standardni ulaz ne može
pročitati, poruka na standardnom izlazu za greške kaže na koliko je redaka odgovoreno, a izlazni
kod je 3. Nakon odgovora koji nije zapisan ne pokreće se nijedna naredba postavki, loga ni
izvještaja.
)";

// An answer that could not be written, or requests that could not be read, fail the run: a lost
// answer or an unread request never passes for success.
constexpr int unwritten_answer_status = 3;

constexpr std::string_view prefix = "vexamor-cli: ";

int report_unwritten_answer(int error_number) {
    std::cerr << prefix << "odgovor nije moguće zapisati na standardni izlaz"
              << (error_number != 0 ? std::string(": ") + std::strerror(error_number) : std::string()) << '\n';
    return unwritten_answer_status;
}

// With standard output closed nothing could be answered, so nothing is run.
int refuse_closed_output(std::string_view what_was_not_done) {
    std::cerr << prefix << "odgovor nije moguće zapisati na standardni izlaz: standardni izlaz je zatvoren\n"
              << prefix << what_was_not_done << '\n';
    return unwritten_answer_status;
}

// A stream that went bad during the last write still has that write's errno.
int output_status(std::ostream& answers) {
    if (answers) {
        errno = 0;
        answers.flush();
    }
    return answers ? 0 : report_unwritten_answer(errno);
}

struct BatchArguments {
    unsigned jobs = 1;
    std::optional<std::string> reports;
};

std::optional<unsigned> read_jobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > 1024)
        return std::nullopt;
    return jobs;
}

// After "batch": "--jobs N" (1 to 1024; without it, one per core) and "--reports DIR", each at
// most once, in either order.
std::optional<BatchArguments> read_batch_arguments(int argc, char** argv) {
    BatchArguments read{std::max(1u, std::thread::hardware_concurrency()), std::nullopt};
    bool jobs_given = false;
    for (int i = 2; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        if (option == "--jobs" && !jobs_given) {
            const auto jobs = read_jobs(argv[i + 1]);
            if (!jobs) return std::nullopt;
            read.jobs = *jobs;
            jobs_given = true;
        } else if (option == "--reports" && !read.reports && argv[i + 1][0] != '\0') {
            read.reports = argv[i + 1];
        } else {
            return std::nullopt;
        }
    }
    return read;
}

// Tells how far a batch that failed got, so that a caller re-runs exactly the lines that were not
// answered and nothing is stored twice.
void report_unfinished_batch(const vexamor::cli::BatchOutcome& outcome, bool input_closed) {
    if (outcome.write_error != 0) report_unwritten_answer(outcome.write_error);
    if (outcome.read_error != 0) {
        std::cerr << prefix << "čitanje standardnog ulaza nije uspjelo: "
                  << (input_closed ? "standardni ulaz je zatvoren" : std::strerror(outcome.read_error)) << '\n';
    }
    std::cerr << prefix << "broj redaka zahtjeva na koje je odgovoreno: " << outcome.lines_answered;
    if (outcome.write_error != 0) {
        std::uint64_t next = outcome.lines_answered + 1;
        if (outcome.unanswered_side_effect) {
            std::cerr << "; naredba " << *outcome.unanswered_side_effect << " iz retka " << next
                      << " izvedena je, ali njezin odgovor nije zapisan";
            ++next;
        }
        if (next <= outcome.lines_read)
            std::cerr << "; od retka " << next << " nadalje nije pokrenuta nijedna naredba postavki, loga ni izvještaja";
    } else if (outcome.cut_line_dropped) {
        std::cerr << "; nepotpuni redak " << outcome.lines_read + 1 << " nije izveden";
    }
    std::cerr << ".\n";
}

// In batch mode standard output carries only the JSON answer lines: the commands' own console
// lines (settings store, report writer) go to standard error, a whole line at a time.
int batch(const BatchArguments& arguments, std::optional<std::uint64_t> seed,
          const vexamor::cli::ClosedStandardStreams& closed) {
    if (closed.output) return refuse_closed_output("nijedan redak zahtjeva nije pročitan ni izveden.");
    vexamor::cli::BatchOutcome outcome;
    if (closed.input) {
        outcome.read_error = EBADF;
    } else {
        vexamor::cli::LineSink errors(STDERR_FILENO);
        // The folders and windows of the run; each request writes through streams of its own.
        vexamor::cli::CliAppHandle app(std::cerr, std::cerr, seed);
        vexamor::cli::BatchOptions options;
        options.jobs = arguments.jobs;
        if (arguments.reports) options.reports_folder = std::filesystem::path(*arguments.reports);
        options.seed = seed;
        outcome = vexamor::cli::run_batch(STDIN_FILENO, STDOUT_FILENO, app, errors, errors, options);
    }
    if (outcome.all_answered()) return 0;
    report_unfinished_batch(outcome, closed.input);
    return unwritten_answer_status;
}

// For `call` the commands' own console lines go where they go in the desktop application (the
// settings store and the report writer to standard output, before the answer; diagnostics to
// standard error), so a session reads the same whichever front end ran it.
int call(std::string_view command, std::string_view args, std::ostream& answers,
         std::optional<std::uint64_t> seed, const vexamor::cli::ClosedStandardStreams& closed) {
    if (closed.output) return refuse_closed_output("naredba nije izvedena.");
    vexamor::cli::CliAppHandle app(answers, std::cerr, seed);
    const vexamor::bridge::Answer answer = vexamor::bridge::dispatch_now(command, args, app);
    if (!answer) {
        std::cerr << answer.message() << '\n';
        return 1;
    }
    answers << answer.value().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    const int status = output_status(answers);
    if (status != 0 && vexamor::cli::has_side_effect(command))
        std::cerr << prefix << "naredba " << command << " izvedena je, ali njezin odgovor nije zapisan.\n";
    return status;
}

// The verdict on standard output when the report could be judged, on standard error otherwise.
// The re-run's own diagnostics (Spearman–Kärber's notes) are not the verdict: they go nowhere.
int verify(const char* report, std::ostream& answers) {
    std::ostream nowhere(nullptr);
    vexamor::cli::CliAppHandle app(nowhere, nowhere);
    const vexamor::cli::Verdict verdict = vexamor::cli::verify_report(report, app);
    (verdict.status == 2 ? std::cerr : answers) << verdict.message << '\n';
    return verdict.status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard stream gets /dev/null, so that the log or a
    // report never takes its number and receives answers or diagnostics.
    const vexamor::cli::ClosedStandardStreams closed = vexamor::cli::open_closed_standard_streams();
    // A reader that went away (`| head`) makes writes fail with EPIPE, which is reported, instead
    // of ending the process without a word.
    ::signal(SIGPIPE, SIG_IGN);
    // A diagnostic line must never flush the answers, least of all from a worker thread.
    std::cerr.tie(nullptr);
    std::ostream& answers = std::cout;

    const vexamor::cli::SeedOption seed = vexamor::cli::take_seed_option(argc, argv);
    if (seed.error) {
        std::cerr << *seed.error << '\n' << usage;
        return 2;
    }

    const std::string_view mode = argc > 1 ? argv[1] : "";
    int status = 0;
    if ((argc == 1 && !seed.seed) || mode == "--help" || mode == "-h") {
        if (closed.output) return refuse_closed_output("pomoć nije ispisana.");
        answers << usage;
    } else if (mode == "call" && (argc == 3 || argc == 4)) {
        status = call(argv[2], argc == 4 ? argv[3] : "{}", answers, seed.seed, closed);
    } else if (mode == "verify" && argc == 3) {
        if (closed.output) return refuse_closed_output("izvještaj nije provjeren.");
        status = verify(argv[2], answers);
    } else if (const auto arguments = mode == "batch" ? read_batch_arguments(argc, argv) : std::nullopt;
               arguments) {
        // Batch answers are written by the batch's own writer, never through std::cout.
        return batch(*arguments, seed.seed, closed);
    } else {
        std::cerr << usage;
        status = 2;
    }
    if (status == 0) status = output_status(answers);
    return status;
}

// vexamor-cli: the application's commands without windows, for scripts and laboratories' tools.

#include <unistd.h>

#include <iostream>
#include <string_view>

#include "app_handle.hpp"
#include "batch.hpp"
#include "seed_option.hpp"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view usage = R"(Upotreba:
  vexamor-cli call NAREDBA [ARGUMENTI_JSON]
      Izvodi jednu naredbu (ARGUMENTI_JSON je objekt, zadano {}). Odgovor ispisuje kao JSON na
      standardni izlaz (izlazni kod 0) ili poruku greške na standardni izlaz za greške (kod 1).
  vexamor-cli batch
      Čita jedan zahtjev po retku sa standardnog ulaza, {"command": NAREDBA, "args": {...}}, i za
      svaki ispisuje jedan redak {"ok": VRIJEDNOST} ili {"error": PORUKA}, istim redom.
  vexamor-cli --seed N call|batch ...
      Bootstrap granica BMC metoda probit, logit i Weibull vuče iz generatora zasijanog brojem
      N (cijeli broj od 0 do 18446744073709551615): dva pokretanja s istim N i istim ulazom daju
      isti izlaz. Bez --seed generator se sije iz entropije sustava.
  vexamor-cli --help
      Ispisuje ovu pomoć.

Naredbe: calculate_lc50, calculate_logit, calculate_weibull, calculate_spearman_karber,
save_settings, load_settings, check_log_exists, save_log_csv, generate_pdf, open_help_window.
Poruke spremanja postavki i izvještaja idu na standardni izlaz, dijagnostika metode
Spearman-Kärber na standardni izlaz za greške, kao i u desktop aplikaciji.
)";

int call(std::string_view command, std::string_view args, std::ostream& answers,
         vexamor::cli::CliAppHandle& app) {
    const vexamor::bridge::Answer answer = vexamor::bridge::dispatch_now(command, args, app);
    if (!answer) {
        std::cerr << answer.message() << '\n';
        return 1;
    }
    answers << answer.value().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // The commands' own console lines go where they go in the desktop application (the settings
    // store and the report writer to standard output, engine diagnostics to standard error), so a
    // session reads the same whichever front end ran it. Each answer is one whole line.
    std::ostream& answers = std::cout;

    const vexamor::cli::SeedOption seed = vexamor::cli::take_seed_option(argc, argv);
    if (seed.error) {
        std::cerr << *seed.error << '\n' << usage;
        return 2;
    }
    vexamor::cli::CliAppHandle app(seed.seed);

    const std::string_view mode = argc > 1 ? argv[1] : "";
    int status = 0;
    if ((argc == 1 && !seed.seed) || mode == "--help" || mode == "-h") {
        answers << usage;
    } else if (mode == "call" && (argc == 3 || argc == 4)) {
        status = call(argv[2], argc == 4 ? argv[3] : "{}", answers, app);
    } else if (mode == "batch" && argc == 2) {
        vexamor::cli::run_batch(std::cin, answers, app, ::isatty(STDOUT_FILENO) == 1);
    } else {
        std::cerr << usage;
        status = 2;
    }
    answers.flush();
    return status;
}

/*
 * Holds every text the engine shows a user as inline constexpr string_view constants over string
 * literals, in two blocks of one namespace; the second block holds the vessel-observation
 * messages. Most are whole sentences. Some are fragments that a caller joins, in a fixed order and
 * with numbers between them, into one sentence. The analyses copy a constant into std::string when
 * a failure must own its message.
 */
#pragma once
// Every message the engine returns, in one place. UTF-8 Croatian, shown after the page's prefix.

#include <string_view>

namespace vexamor::engine::messages {

// The count of 3 appears only in the text, so a change to the check it reports must be matched
// here.
inline constexpr std::string_view too_few_concentrations =
    "Spearman-Kärber metoda zahtijeva barem 3 koncentracije.";
// Reported when the per-group input arrays differ in length.
inline constexpr std::string_view unequal_lengths = "Svi nizovi moraju imati istu duljinu.";
inline constexpr std::string_view no_data = "Nema podataka.";
// The bound of 10000 is written into the message itself, so it must change together with the limit
// that produces it.
inline constexpr std::string_view too_many_groups =
    "Previše koncentracijskih skupina: analiza prima najviše 10000 skupina.";
inline constexpr std::string_view concentration_not_positive =
    "Sve koncentracije moraju biti pozitivne.";
inline constexpr std::string_view dead_exceeds_total =
    "Broj uginulih ne može biti veći od ukupnog broja organizama.";
inline constexpr std::string_view total_is_zero = "Ukupan broj organizama ne može biti nula.";
// The maximum-likelihood analyses return this when fewer than two treated groups are given.
inline constexpr std::string_view too_few_points = "Nedovoljno podataka za regresiju.";
// Followed by what is missing at either end and use_trimmed_method.
inline constexpr std::string_view untrimmed_needs_full_range =
    "Spearman-Kärber bez obrezivanja zahtijeva 0 % učinka na najnižoj i 100 % učinka na najvišoj "
    "koncentraciji (nakon izglađivanja i korekcije za kontrolu), a ovdje ";
// Begins with ". " because it closes the sentence that untrimmed_needs_full_range opened. For
// example: untrimmed text, missing_low_opening, the percentage, missing_low_closing,
// missing_ends_joined, missing_high_opening, the percentage, missing_high_closing, then this.
inline constexpr std::string_view use_trimmed_method =
    ". Za ove podatke upotrijebite obrezani Spearman-Kärber.";
// What is missing: the effect at the lowest and at the highest concentration, each a percentage
// between its opening and its closing; both joined by missing_ends_joined.
inline constexpr std::string_view missing_low_opening = "na najnižoj koncentraciji učinak je ";
// Starts with a space so that the percentage written before it stays separated from the "%" sign.
inline constexpr std::string_view missing_low_closing = " % umjesto 0 %";
inline constexpr std::string_view missing_high_opening = "na najvišoj koncentraciji učinak je ";
inline constexpr std::string_view missing_high_closing = " % umjesto 100 %";
// Placed only between the low-end part and the high-end part, and used only when both ends are
// missing.
inline constexpr std::string_view missing_ends_joined = ", a ";

// Why benchmark concentrations have no limits (the record's "limits_reason").
inline constexpr std::string_view limits_no_curve =
    "Metoda ne prilagođava krivulju, pa benchmark koncentracije i njihove granice nisu "
    "procjenjive.";
// Chosen when no line can be drawn: either the response is equal in every group, or every group is
// at one concentration.
inline constexpr std::string_view limits_no_line =
    "Pravac nije procjenjiv (odgovor je jednak u svim skupinama ili su sve skupine na istoj "
    "koncentraciji), pa ni benchmark koncentracije ni njihove granice nisu procjenjive.";
// Without any partial response, every resample repeats the data exactly, so the bootstrap has
// nothing to vary.
inline constexpr std::string_view limits_no_variation =
    "Nijedna skupina nema djelomičan odgovor (uginuo je dio organizama, ali ne svi), pa ponovno "
    "izvlačenje organizama uvijek daje iste podatke: bootstrap ne može procijeniti granice "
    "pouzdanosti.";
// The maximum-likelihood analyses use this twice: as the warning when the LC50 limits are not
// finite, and as the benchmark limits_reason when the EC10 or EC20 lower limit is NaN. Its g ≥ 1
// matches limits_exist being g < 1.
inline constexpr std::string_view limits_no_fieller =
    "Fiellerove granice ne postoje (g ≥ 1): nagib je preslabo određen.";
// The counts 20 and 1000 are stated in the text and must stay equal to the resampling settings
// that produce this message.
inline constexpr std::string_view limits_too_few_replicates =
    "Manje od 20 od 1000 bootstrap ponavljanja dalo je upotrebljivu benchmark koncentraciju, pa "
    "granice pouzdanosti nisu procijenjene.";

// Why an entry of a record's "estimates" has no value or no limits (its "reason").
inline constexpr std::string_view estimate_least_squares_no_limits =
    "Pravac dobiven metodom najmanjih kvadrata ne daje granice pouzdanosti za ovu koncentraciju; "
    "granice daju metode najveće vjerodostojnosti.";
// Holds the same two causes as limits_no_line, but is worded for a single estimate.
inline constexpr std::string_view estimate_no_line =
    "Pravac nije procjenjiv (odgovor je jednak u svim skupinama ili su sve skupine na istoj "
    "koncentraciji), pa ova koncentracija nije procjenjiva.";
// Passed to effect_estimate as the reason an estimate gets when its concentration is not finite.
inline constexpr std::string_view estimate_not_finite =
    "Procijenjena koncentracija izlazi izvan brojčanog raspona, pa nije procjenjiva.";
inline constexpr std::string_view estimate_no_curve =
    "Spearman-Kärber metoda ne prilagođava krivulju, pa se iz nje može procijeniti samo LC50.";
inline constexpr std::string_view estimate_zero_variance =
    "Nijedna skupina u korištenom rasponu nema djelomičan odgovor (uginuo je dio organizama, ali "
    "ne svi), pa se širina intervala ne može procijeniti.";

// Reported when the control group holds no organisms.
inline constexpr std::string_view control_total_is_zero =
    "Kontrolna skupina mora imati barem jedan organizam.";
inline constexpr std::string_view control_dead_exceeds_total =
    "Broj uginulih u kontroli ne može biti veći od ukupnog broja organizama u kontroli.";
inline constexpr std::string_view control_limit_out_of_range =
    "Granica smrtnosti u kontroli mora biti između 0 i 1.";
// Reported when the control mortality is too high for the analysis to go on.
inline constexpr std::string_view control_mortality_too_high =
    "Smrtnost u kontroli je 50 % ili veća; test nije moguće analizirati.";

// The range is half-open: 0 is allowed and 0.5 is not.
inline constexpr std::string_view trim_out_of_range =
    "Obrezivanje mora biti broj od 0 do 0.5 (bez 0.5).";
inline constexpr std::string_view no_trim_works =
    "Obrezani Spearman-Kärber nije moguć: smrtnost ne obuhvaća raspon ni uz obrezivanje manje od "
    "50 %.";
// Followed by the smallest trim that works, in percent with two decimals, and " %.".
inline constexpr std::string_view trim_too_small =
    "Zadano obrezivanje je premalo za ove podatke. Najmanje potrebno obrezivanje: ";
// The maximum-likelihood methods.
inline constexpr std::string_view ml_too_few_partial_responses =
    "Metoda najveće vjerodostojnosti zahtijeva barem dvije koncentracije s djelomičnim "
    "odgovorom (uginuo je dio organizama, ali ne svi); s ovim podacima procjena ne postoji ili "
    "joj se ne može vjerovati.";
// Returned when the fitted slope is not greater than zero; a NaN slope also gives this message.
inline constexpr std::string_view ml_slope_not_positive =
    "Procijenjeni nagib nije pozitivan: učinak ne raste s koncentracijom, pa LC50 nije moguće "
    "procijeniti.";
// Returned when the fit reports converged = false, which covers both running out of iterations and
// a singular information.
inline constexpr std::string_view ml_not_converged =
    "Procjena najveće vjerodostojnosti nije konvergirala; LC50 nije moguće pouzdano procijeniti.";

}  // namespace vexamor::engine::messages

// Observations of replicate vessels over time. A group's fault follows "Koncentracija c,
// posuda \"v\": ".
namespace vexamor::engine::messages {

// The observations need at least one reading time.
inline constexpr std::string_view observations_no_times =
    "Promatranja moraju imati barem jedno vrijeme očitanja.";
inline constexpr std::string_view observations_times_not_increasing =
    "Vremena očitanja (u satima) moraju biti nenegativna i strogo rastuća.";
// Reported when the observations list no vessels at all.
inline constexpr std::string_view observations_no_groups = "Promatranja ne sadrže nijednu posudu.";
inline constexpr std::string_view observations_only_control =
    "Promatranja ne sadrže nijednu posudu s ispitivanom koncentracijom (samo kontrolu).";
// A vessel message: it is written after the "Koncentracija c, posuda \"v\": " prefix, like the
// others in this block that start in lower case.
inline constexpr std::string_view vessel_concentration_negative =
    "koncentracija mora biti 0 (kontrola) ili pozitivna.";
inline constexpr std::string_view vessel_exposed_zero =
    "posuda mora imati barem jedan izloženi organizam.";
// 2^53 is the largest range in which a double holds every integer exactly.
inline constexpr std::string_view observations_too_many_organisms =
    "Ukupan broj izloženih organizama u svim posudama je prevelik (najviše 2^53).";
// Reported when the same vessel is given twice at one concentration.
inline constexpr std::string_view vessel_repeated =
    "ista se posuda na istoj koncentraciji navodi više puta.";

}  // namespace vexamor::engine::messages

// Plain-language interpretations of a result and the table of the test data. The
// interpretation functions return plain text; callers escape it when they insert it.

import { escapeHtml, formatFixed, formatWhole } from "./format.js";

// The data table draws at most this many groups; a long test stays a page, not a freeze.
const MAX_TABLE_ROWS = 500;

function isUsableNumber(value) {
    return typeof value === "number" && !Number.isNaN(value);
}

// Thresholds are tried from the top; the first row whose lower bound the value reaches wins.
const R2_GRADES = [
    [0.95, " - Izvrsno prilagođavanje modela (>0.95)"],
    [0.90, " - Vrlo dobro prilagođavanje modela (0.90-0.95)"],
    [0.80, " - Dobro prilagođavanje modela (0.80-0.90)"],
    [0.70, " - Prihvatljivo prilagođavanje modela (0.70-0.80)"],
    [0, " - Slabo prilagođavanje modela (<0.70) - razmotrite drugu metodu"],
];

export function getR2Interpretation(r2) {
    if (!isUsableNumber(r2)) return "R² vrijednost nije dostupna";
    const grade = R2_GRADES.find(([lowest]) => r2 >= lowest);
    if (!grade) return "R² vrijednost je neispravna";
    return "R² = " + formatFixed(r2, 4) + grade[1];
}

// Upper bounds on the unrounded ratio.
const EC_RATIO_GRADES = [
    [10, " - Strma krivulja doza-odgovor (uski raspon djelovanja)"],
    [50, " - Umjereno strma krivulja doza-odgovor"],
    [Infinity, " - Blaga krivulja doza-odgovor (širok raspon djelovanja)"],
];

export function getEC90EC10Interpretation(ec90, ec10) {
    if (!isUsableNumber(ec90) || !isUsableNumber(ec10)) return "EC₉₀/EC₁₀ podaci nisu dostupni";
    if (ec90 <= 0 || ec10 <= 0) return "EC₉₀/EC₁₀ vrijednosti nisu valjane";
    const ratio = ec90 / ec10;
    if (!Number.isFinite(ratio) || ratio < 1) return "EC₉₀/EC₁₀ omjer nije valjan";
    const grade = EC_RATIO_GRADES.find(([highest]) => ratio <= highest);
    return "Omjer EC₉₀/EC₁₀ = " + formatFixed(ratio, 1) + grade[1];
}

const LOEC_NOEC_GRADES = [
    [2, " - Uski interval između sigurne i toksične doze"],
    [5, " - Umjeren interval između sigurne i toksične doze"],
    [10, " - Širok interval između sigurne i toksične doze"],
    [Infinity, " - Vrlo širok interval između sigurne i toksične doze"],
];

export function getLOECNOECInterpretation(loec, noec) {
    if (!isUsableNumber(loec) || !isUsableNumber(noec)) return "LOEC/NOEC podaci nisu dostupni";
    if (loec <= 0 || noec <= 0) return "LOEC/NOEC vrijednosti nisu valjane";
    if (loec <= noec) return "LOEC/NOEC odnos nije valjan (LOEC mora biti > NOEC)";
    const ratio = loec / noec;
    if (!Number.isFinite(ratio) || ratio < 1) return "LOEC/NOEC omjer nije valjan";
    const grade = LOEC_NOEC_GRADES.find(([highest]) => ratio <= highest);
    return "LOEC/NOEC = " + formatFixed(ratio, 1) + grade[1];
}

// Pearson's χ² of a maximum-likelihood fit: acceptable at p ≥ 0.05; below it the limits were
// widened for heterogeneity.
export function getFitInterpretation(goodnessOfFit) {
    const fit = goodnessOfFit && typeof goodnessOfFit === "object" ? goodnessOfFit : {};
    if (!isUsableNumber(fit.p_value)) {
        return "Prilagodba modela se ne može ocijeniti (nema stupnjeva slobode za χ² test)";
    }
    const p = formatP(fit.p_value);
    if (fit.p_value >= 0.05) return "Prilagodba modela je prihvatljiva (χ² test, p = " + p + " ≥ 0.05)";
    return "Prilagodba modela nije dobra (χ² test, p = " + p + " < 0.05): podaci odstupaju od modela više " +
        "nego što slučaj objašnjava, pa su granice pouzdanosti proširene";
}

// The test's validity by the mortality of its control group against the form's limit.
export function getControlInterpretation(control) {
    if (!control || typeof control !== "object" || !isUsableNumber(control.mortality)) {
        return "Bez kontrolne skupine: valjanost testa nije provjerena";
    }
    const shown = formatFixed(control.mortality * 100, 1) + " %";
    const limit = formatFixed(control.limit * 100, 0) + " %";
    if (control.valid) return "Test je valjan: smrtnost u kontroli " + shown + " ne prelazi granicu od " + limit;
    return "Test nije valjan: smrtnost u kontroli " + shown + " prelazi granicu od " + limit +
        " - rezultati se ne smiju koristiti bez ponavljanja testa";
}

// Upper bounds on the ratio of the upper to the lower 95 % limit of the LC50.
const LIMIT_RATIO_GRADES = [
    [2, " - uske granice pouzdanosti, LC₅₀ je precizno procijenjen"],
    [4, " - umjereno široke granice pouzdanosti"],
    [Infinity, " - široke granice pouzdanosti, LC₅₀ je nepouzdano procijenjen"],
];

export function getLimitsInterpretation(lower, upper) {
    if (!isUsableNumber(lower) || !isUsableNumber(upper) || lower <= 0 || upper < lower) {
        return "Granice pouzdanosti LC₅₀ nisu procjenjive";
    }
    const ratio = upper / lower;
    if (!Number.isFinite(ratio)) return "Granice pouzdanosti LC₅₀ nisu procjenjive";
    const grade = LIMIT_RATIO_GRADES.find(([highest]) => ratio <= highest);
    return "Omjer gornje i donje granice 95 % CI za LC₅₀ = " + formatFixed(ratio, 2) + grade[1];
}

// p-values to four decimals, very small ones as "<0.0001".
export function formatP(p) {
    if (!isUsableNumber(p)) return "N/A";
    return p < 0.0001 ? "<0.0001" : formatFixed(p, 4);
}

function yesNo(holds) {
    return holds ? "da" : "ne";
}

// A factual list of the checks a result passes or fails. A program cannot judge regulatory
// compliance, so the line never claims it. Each check is given only where it applies:
//   concentrations, partialResponses  counts of the treated groups
//   r2                                least-squares methods
//   fitP                              maximum-likelihood methods (null when df = 0)
//   control                           the record's control summary, or null
//   limitsEstimable                   methods that give limits of the LC50
export function getChecksInterpretation(checks) {
    const c = checks || {};
    const parts = [];
    const count = isUsableNumber(c.concentrations) ? Math.trunc(c.concentrations) : 0;
    parts.push("koncentracija " + count + " (najmanje 5: " + yesNo(count >= 5) + ")");
    const partial = isUsableNumber(c.partialResponses) ? Math.trunc(c.partialResponses) : 0;
    parts.push("djelomičnih odgovora " + partial + " (najmanje 2: " + yesNo(partial >= 2) + ")");
    if (c.control && typeof c.control === "object") parts.push("kontrola valjana: " + yesNo(c.control.valid === true));
    if ("r2" in c) parts.push("R² ≥ 0.90: " + yesNo(isUsableNumber(c.r2) && c.r2 >= 0.9));
    if ("fitP" in c) {
        parts.push("prilagodba modela p ≥ 0.05: " + (isUsableNumber(c.fitP) ? yesNo(c.fitP >= 0.05) : "nije provjerljivo"));
    }
    if ("limitsEstimable" in c) parts.push("granice pouzdanosti LC₅₀ procjenjive: " + yesNo(c.limitsEstimable === true));
    return "Provjere: " + parts.join("; ") + ". Ocjenu sukladnosti s propisima donosi stručnjak, ne program.";
}

const TABLE_RED = "#dc3545";
const TABLE_GREEN = "#28a745";

function percentCell(percent, isBad) {
    const colour = isBad ? TABLE_RED : TABLE_GREEN;
    return '<td class="cell-center" style="color: ' + colour + ';">' + formatFixed(percent, 1) + "</td>";
}

function sumOf(values) {
    return values.reduce((total, v) => total + v, 0);
}

function dataRowMarkup(concentration, exposed, dead, index) {
    const mortality = exposed === 0 ? 0 : (dead / exposed) * 100;
    const survival = 100 - mortality;
    const shade = index % 2 === 0 ? "#ffffff" : "#f8f9fa";
    return '<tr style="background-color: ' + shade + ';">' +
        '<td class="cell-left"><strong>' + formatFixed(concentration, 3) + "</strong></td>" +
        '<td class="cell-center">' + formatWhole(exposed) + "</td>" +
        '<td class="cell-center">' + formatWhole(dead) + "</td>" +
        percentCell(mortality, mortality > 50) +
        percentCell(survival, survival < 50) +
        "</tr>";
}

function summaryRowMarkup(exposedCounts, deadCounts) {
    const exposed = sumOf(exposedCounts);
    const dead = sumOf(deadCounts);
    const mortality = exposed === 0 ? 0 : (dead / exposed) * 100;
    return '<tr class="summary-row">' +
        '<td class="cell-left">UKUPNO/<wbr>PROSJEK</td>' +
        '<td class="cell-center">' + formatWhole(exposed) + "</td>" +
        '<td class="cell-center">' + formatWhole(dead) + "</td>" +
        '<td class="cell-center">' + formatFixed(mortality, 1) + "</td>" +
        '<td class="cell-center">' + formatFixed(100 - mortality, 1) + "</td>" +
        "</tr>";
}

// The rows beyond the table's bound are counted in its summary row but not drawn one by one.
function omittedRowMarkup(count) {
    return '<tr class="omitted-row"><td class="cell-left" colspan="5">… još ' + count +
        " skupina nije prikazano u tablici (uključene su u analizu i u zbroj).</td></tr>";
}

// The pooled control group, above the treated groups and outside their summary row.
function controlRowMarkup(control) {
    const mortality = (control.dead / control.total) * 100;
    return '<tr class="control-row" style="background-color: #eef4fb;">' +
        '<td class="cell-left"><strong>0 (kontrola)</strong></td>' +
        '<td class="cell-center">' + formatWhole(control.total) + "</td>" +
        '<td class="cell-center">' + formatWhole(control.dead) + "</td>" +
        '<td class="cell-center">' + formatFixed(mortality, 1) + "</td>" +
        '<td class="cell-center">' + formatFixed(100 - mortality, 1) + "</td>" +
        "</tr>";
}

// Markup of the data table for an experiment data record and its control group (or none);
// `unit` is user text and is escaped.
export function createResultsTable(data, unit, control) {
    const concentrations = (data && data.concentrations) || [];
    const exposed = (data && data.total_organisms) || [];
    const dead = (data && data.dead_organisms) || [];
    if (concentrations.length === 0) return "<p>Nema podataka za prikaz tablice</p>";

    const rowCount = Math.min(concentrations.length, exposed.length, dead.length);
    const shownCount = Math.min(rowCount, MAX_TABLE_ROWS);
    let rows = "";
    for (let i = 0; i < shownCount; i++) rows += dataRowMarkup(concentrations[i], exposed[i], dead[i], i);
    if (shownCount < rowCount) rows += omittedRowMarkup(rowCount - shownCount);
    if (exposed.length > 0 && dead.length > 0) rows += summaryRowMarkup(exposed, dead);
    if (control && isUsableNumber(control.total) && control.total > 0) rows = controlRowMarkup(control) + rows;

    return '<div class="result-section data-table-section">' +
        "<h3>Eksperimentalni podaci</h3>" +
        '<div class="table-scroll"><table class="data-table"><thead><tr>' +
        '<th class="cell-left">Koncentracija (' + escapeHtml(unit) + ")</th>" +
        '<th class="cell-center">X₀ (ukupno)</th>' +
        '<th class="cell-center">Xₜ (uginulo)</th>' +
        '<th class="cell-center">Smrtnost (%)</th>' +
        '<th class="cell-center">Preživjeli (%)</th>' +
        "</tr></thead><tbody>" + rows + "</tbody></table></div></div>";
}

// Plain-language interpretations of a result and the table of the test data. The four
// interpretation functions return plain text; callers escape it when they insert it.

import { escapeHtml, formatFixed, formatWhole } from "./format.js";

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

export function getRegulatoryInterpretation(r2, nConcentrations) {
    const fit = isUsableNumber(r2) ? r2 : 0;
    const count = isUsableNumber(nConcentrations) ? Math.trunc(nConcentrations) : 0;
    if (fit >= 0.90 && count >= 5) return "✓ Rezultati zadovoljavaju regulatorne zahtjeve (OECD/ISO standardi)";
    if (fit >= 0.80 && count >= 4) return "⚠ Rezultati marginalno zadovoljavaju regulatorne zahtjeve";
    return "✗ Rezultati možda ne zadovoljavaju sve regulatorne zahtjeve - provjerite protokol";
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

// Markup of the data table for an experiment data record; `unit` is user text and is escaped.
export function createResultsTable(data, unit) {
    const concentrations = (data && data.concentrations) || [];
    const exposed = (data && data.total_organisms) || [];
    const dead = (data && data.dead_organisms) || [];
    if (concentrations.length === 0) return "<p>Nema podataka za prikaz tablice</p>";

    const rowCount = Math.min(concentrations.length, exposed.length, dead.length);
    let rows = "";
    for (let i = 0; i < rowCount; i++) rows += dataRowMarkup(concentrations[i], exposed[i], dead[i], i);
    if (exposed.length > 0 && dead.length > 0) rows += summaryRowMarkup(exposed, dead);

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

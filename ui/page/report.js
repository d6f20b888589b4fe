// The "Ispiši PDF" action: takes the form's result (the one on the screen when the form is
// unchanged) and its chart as a PNG, and asks the native side to write the
// one-page report.

import { noecTestName, readCheckedForm, recalculate, resultsShown } from "./actions.js";
import { chartPng } from "./chart.js";
import { isFiniteNumber } from "./format.js";
import { displayError, displayReportWritten, messageText, setButtonLoading } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import { saveCurrentUiState } from "./state.js";
import { t } from "./texts.js";

// The action's messages by catalogue id; the Croatian texts stand in until the catalogue arrives.
const MESSAGES = {
    "report.no_estimate": "iz ovih podataka nije moguće izračunati LC50/EC50, pa izvještaj nije izrađen. Provjerite koncentracije (potrebne su barem dvije različite).",
    "report.chart_failed": "Greška pri generiranju grafikona za PDF",
    "report.calculate_first": "Najprije izračunajte LC50/EC50, a zatim generirajte PDF izvještaj",
    "report.no_substance": "Molimo unesite naziv testirane tvari prije generiranja PDF-a",
    "report.no_data": "Nema podataka za generiranje PDF-a",
    "report.failed": "Greška pri generiranju PDF-a: {message}",
    "report.written": "PDF izvještaj uspješno generiran: {path}",
};
const say = (id, values) => t(id, values, MESSAGES[id]);
export const REPORT_NO_ESTIMATE = MESSAGES["report.no_estimate"];

// An optional report value: sent as null when absent, not a number, or zero.
function optionalValue(value) {
    return isFiniteNumber(value) && value !== 0 ? value : null;
}

// A required value travels as received; a missing one as null, which the bridge refuses.
function requiredValue(value) {
    return value === undefined ? null : value;
}

function member(value) {
    return value && typeof value === "object" ? value : {};
}

// A finite number, or null (zero included: a p, a trim or a count of 0 is a real value).
function numberOrNull(value) {
    return isFiniteNumber(value) ? value : null;
}

function flagOrNull(value) {
    return typeof value === "boolean" ? value : null;
}

// One p per entry of the data's concentrations, from the comparison at that concentration
// (replicates at one concentration share it); null without a test.
function testPValues(test, concentrations) {
    if (!test || !Array.isArray(test.comparisons)) return null;
    const byConcentration = new Map(test.comparisons.map((c) => [c.concentration, c.p_value]));
    return concentrations.map((c) => numberOrNull(byConcentration.get(c)));
}

// The optional keys after the 32: the limits, the goodness of fit, the control, the NOEC/LOEC
// decision, the trim and g. Texts stay within the report's single-byte encoding.
function laterReportArguments(result, data) {
    const r = member(result);
    const limits = member(r.confidence_limits);
    const ec10 = member(limits.ec10);
    const ec90 = member(limits.ec90);
    const fit = member(r.goodness_of_fit);
    const control = r.control && typeof r.control === "object" ? r.control : null;
    const test = member(r.additional_values).noec_loec_test;
    return {
        ec10Lower: numberOrNull(ec10.lower),
        ec10Upper: numberOrNull(ec10.upper),
        ec90Lower: numberOrNull(ec90.lower),
        ec90Upper: numberOrNull(ec90.upper),
        chiSquare: numberOrNull(fit.chi_square),
        chiSquareDf: numberOrNull(fit.df),
        chiSquareP: numberOrNull(fit.p_value),
        heterogeneity: flagOrNull(fit.heterogeneity),
        controlTotal: control ? numberOrNull(control.total) : null,
        controlDead: control ? numberOrNull(control.dead) : null,
        controlMortality: control ? numberOrNull(control.mortality) : null,
        controlLimit: control ? numberOrNull(control.limit) : null,
        controlValid: control ? flagOrNull(control.valid) : null,
        noecTest: noecTestName(r),
        noecTestPValues: testPValues(test, data.concentrations),
        trim: numberOrNull(r.trim),
        g: numberOrNull(r.g),
    };
}

// The 32 arguments of generate_pdf in the command's order, then the optional ones.
function buildReportArguments(form, result, data, chartPng) {
    const r = result || {};
    const extra = r.additional_values || {};
    const risk = extra.risk_assessment || {};
    const bmd = extra.benchmark_doses || {};
    return {
        testSubstance: form.testSubstance,
        organism: form.organism,
        testDate: form.testDate,
        testDuration: form.testDuration,
        method: form.method,
        concentrationUnit: form.concentrationUnit,
        effectUnit: form.effectUnit,
        lc50: requiredValue(r.lc50),
        // Methods without a fitted curve (Spearman–Kärber) estimate no EC10/EC90: "N/A" in the report.
        ec10: isFiniteNumber(extra.ec10) ? extra.ec10 : null,
        ec90: isFiniteNumber(extra.ec90) ? extra.ec90 : null,
        loec: optionalValue(extra.loec),
        noec: optionalValue(extra.noec),
        matc: optionalValue(extra.matc),
        slope: optionalValue(r.slope),
        intercept: optionalValue(r.intercept),
        rSquared: optionalValue(r.r_squared),
        lowerCi: optionalValue(r.lower),
        upperCi: optionalValue(r.upper),
        concentrations: data.concentrations,
        totalOrganisms: data.total_organisms,
        deadOrganisms: data.dead_organisms,
        pod: optionalValue(risk.pod),
        pnecAquatic: optionalValue(risk.pnec_aquatic),
        pnecTerrestrial: optionalValue(risk.pnec_terrestrial),
        pnecSediment: optionalValue(risk.pnec_sediment),
        bmc10: optionalValue(bmd.bmc10),
        bmcl10: optionalValue(bmd.bmcl10),
        bmcu10: optionalValue(bmd.bmcu10),
        bmc20: optionalValue(bmd.bmc20),
        bmcl20: optionalValue(bmd.bmcl20),
        bmcu20: optionalValue(bmd.bmcu20),
        chartPng,
        ...laterReportArguments(result, data),
    };
}

// The chart as base64 PNG text, drawn natively from the result; the error message when the
// chart cannot be had, already shown to the user.
async function chartImage(command, result) {
    try {
        return { png: await chartPng(command, result) };
    } catch (e) {
        console.error("chart_png:", e);
        return { failed: say("report.chart_failed") };
    }
}

export async function generatePDF() {
    await saveCurrentUiState();
    if (!resultsShown()) {
        displayError(say("report.calculate_first"));
        return;
    }
    const checked = readCheckedForm(say("report.no_substance"), say("report.no_data"));
    if (!checked) return;
    const { form, data, args } = checked;
    setButtonLoading("print-btn", true);
    try {
        const result = await recalculate(form, args);
        if (!result) return;
        // The report's headline value is required; a fit that could not place it (every group at one
        // concentration, for instance) is told in words, not as the bridge's argument error.
        if (!Number.isFinite(result.lc50)) {
            displayError(say("report.failed", { message: say("report.no_estimate") }));
            return;
        }
        const chart = await chartImage(methodFor(form.method).command, result);
        if (chart.failed) {
            displayError(chart.failed);
            return;
        }
        const path = await nativeBridge().invoke("generate_pdf", buildReportArguments(form, result, data, chart.png));
        displayReportWritten(say("report.written", { path }));
    } catch (e) {
        displayError(say("report.failed", { message: messageText(e) }));
    } finally {
        setButtonLoading("print-btn", false, "Ispiši PDF");
    }
}

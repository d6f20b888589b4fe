// The calculation methods: one row each, in the order of the method list. Adding a method is
// adding a row here.
//
//   label    the list's value and text, and the method's name in the results, the log and the
//            report
//   command  the analysis command; it takes { data } and answers the method's result record
//   name     the catalogue id of the method's name as the list shows it in the language shown
//   display  the result sections: "regression" for a fitted line (slope, intercept, R²),
//            "estimate" for a method without one (confidence limits, count of groups)
//   chart    the chart block's heading (and the kind of result it shows)

import { onLanguageChange, t } from "./texts.js";

export const METHODS = [
    {
        label: "Probit", command: "calculate_lc50", name: "method.probit", display: "regression",
        chart: { kind: "probit", title: "Probit regresijska analiza" },
    },
    {
        label: "Logit", command: "calculate_logit", name: "method.logit", display: "regression",
        chart: { kind: "logit", title: "Logit regresijska analiza" },
    },
    {
        label: "Weibull", command: "calculate_weibull", name: "method.weibull", display: "regression",
        chart: { kind: "weibull", title: "Weibull regresijska analiza" },
    },
    {
        label: "Spearman–Kärber", command: "calculate_spearman_karber", name: "method.spearman_karber", display: "estimate",
        chart: { kind: "mortality", title: "Spearman–Kärber analiza" },
    },
    {
        label: "Probit (najveća vjerodostojnost)", command: "calculate_probit_ml", name: "method.probit_ml", display: "regression",
        chart: { kind: "probit", title: "Probit analiza (najveća vjerodostojnost)" },
    },
    {
        label: "Logit (najveća vjerodostojnost)", command: "calculate_logit_ml", name: "method.logit_ml", display: "regression",
        chart: { kind: "logit", title: "Logit analiza (najveća vjerodostojnost)" },
    },
    {
        label: "Weibull (najveća vjerodostojnost)", command: "calculate_weibull_ml", name: "method.weibull_ml", display: "regression",
        chart: { kind: "weibull", title: "Weibull analiza (najveća vjerodostojnost)" },
    },
    {
        label: "Obrezani Spearman–Kärber", command: "calculate_trimmed_spearman_karber", name: "method.trimmed_spearman_karber", display: "estimate",
        chart: { kind: "mortality", title: "Obrezani Spearman–Kärber analiza" },
    },
];

// The row of a method list value. A value that matches no row (a stored choice that is no longer
// listed reads as the empty string) is calculated by the first method.
export function methodFor(label) {
    return METHODS.find((method) => method.label === label) || METHODS[0];
}

// What a new form calculates: maximum likelihood gives the LC50 and the EC values with their
// limits. A remembered form keeps the method it has.
export const DEFAULT_METHOD = "Probit (najveća vjerodostojnost)";

// The method's name as the language shown writes it ("method.<command>"); the label stays the
// stored value, the log's and the report's name for it.
export function methodName(method) {
    return t(method.name, undefined, method.label);
}

function nameChoices(list) {
    for (const option of list.options) {
        const method = methodFor(option.value);
        if (method.label === option.value) option.textContent = methodName(method);
    }
}

// One choice per row, the default chosen; the choices are named again when the language changes.
export function fillMethodList() {
    const list = document.getElementById("method");
    if (!list) return;
    list.replaceChildren(...METHODS.map((method) => new Option(methodName(method), method.label)));
    list.value = DEFAULT_METHOD;
    onLanguageChange(() => nameChoices(list));
}

// Names the choices in the language the page's texts arrived in (called once they have).
export function nameMethodChoices() {
    const list = document.getElementById("method");
    if (list) nameChoices(list);
}

// The calculation methods: one row each, in the order of the method list. Adding a method is
// adding a row here.
//
//   label    the list's value and text, and the method's name in the results, the log and the
//            report
//   command  the analysis command; it takes { data } and answers the method's result record
//   name     the catalogue id of the method's name as the list shows it in the language shown
//
// What a result means (its sections, its chart and their headings) is the native side's.

import { hasText, onLanguageChange, t } from "./texts.js";

export const METHODS = [
    { label: "Probit", command: "calculate_lc50", name: "method.probit" },
    { label: "Logit", command: "calculate_logit", name: "method.logit" },
    { label: "Weibull", command: "calculate_weibull", name: "method.weibull" },
    { label: "Spearman–Kärber", command: "calculate_spearman_karber", name: "method.spearman_karber" },
    { label: "Probit (najveća vjerodostojnost)", command: "calculate_probit_ml", name: "method.probit_ml" },
    { label: "Logit (najveća vjerodostojnost)", command: "calculate_logit_ml", name: "method.logit_ml" },
    { label: "Weibull (najveća vjerodostojnost)", command: "calculate_weibull_ml", name: "method.weibull_ml" },
    {
        label: "Obrezani Spearman–Kärber", command: "calculate_trimmed_spearman_karber",
        name: "method.trimmed_spearman_karber",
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
    return hasText(method.name) ? t(method.name) : method.label;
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

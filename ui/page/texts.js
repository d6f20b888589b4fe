// The page's texts in the language the shell shows, from the native message catalogue (the
// `texts` command). Elements name their text by id: data-text (text), data-markup (the catalogue's
// own markup such as <sub>, never user text), data-placeholder, data-title. When the shell
// switches language it fires "vexamor-language" and the page reads its texts again.

import { nativeBridge } from "./native.js";

let catalogue = {};
let language = document.documentElement.lang || "hr";
const listeners = [];

function fill(text, values) {
    if (!values) return text;
    return text.replace(/\{([a-z_]+)\}/g, (whole, name) =>
        Object.hasOwn(values, name) ? String(values[name]) : whole);
}

// The text of `id` with its {placeholders} filled. The catalogue arrives before the page draws
// anything; an id it lacks shows as itself, so a missing text is seen rather than hidden (a
// native test keeps both catalogues complete).
export function t(id, values) {
    return fill(Object.hasOwn(catalogue, id) ? catalogue[id] : id, values);
}

// False only for a page opened without the shell, which has no catalogue.
export function hasText(id) {
    return Object.hasOwn(catalogue, id);
}

export function pageLanguage() {
    return language;
}

// Runs `listener` after every change of language (once the new texts are applied).
export function onLanguageChange(listener) {
    listeners.push(listener);
}

export function applyTexts(root = document) {
    const rules = [["data-text", (el, text) => { el.textContent = text; }],
        ["data-markup", (el, text) => { el.innerHTML = text; }],
        ["data-placeholder", (el, text) => { el.placeholder = text; }],
        ["data-title", (el, text) => { el.title = text; }]];
    for (const [attribute, write] of rules) {
        for (const element of root.querySelectorAll("[" + attribute + "]")) {
            const id = element.getAttribute(attribute);
            if (Object.hasOwn(catalogue, id)) write(element, catalogue[id]);
        }
    }
    document.documentElement.lang = language;
}

// Reads the catalogue through the shell and applies it; without the shell the page keeps the
// static texts it was written with.
export async function loadTexts() {
    const bridge = nativeBridge();
    if (!bridge) return;
    try {
        const answer = await bridge.invoke("texts", {});
        catalogue = answer && answer.texts ? answer.texts : {};
        language = answer && answer.language ? answer.language : language;
        applyTexts();
    } catch (error) {
        console.error("texts:", error);
    }
}

window.addEventListener("vexamor-language", async () => {
    await loadTexts();
    for (const listener of listeners) listener(language);
});

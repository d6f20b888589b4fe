// Number and text formats shared by the displays, the charts, the log and the report.

const HTML_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

// Every text that comes from the user, the settings file or a native message goes through here
// before it reaches innerHTML: the page holds the native bridge, so markup must never run.
export function escapeHtml(text) {
    if (text === null || text === undefined) return "";
    return String(text).replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

export function isFiniteNumber(value) {
    return typeof value === "number" && Number.isFinite(value);
}

// Plain decimal notation with exactly `decimals` digits. toFixed rounds on the exact stored double
// and picks the larger magnitude on a tie, which is "ties away from zero"; beyond 1e21 it switches
// to exponent form, where every double is a whole number, so BigInt gives the digits instead.
export function formatFixed(value, decimals) {
    if (value === null || value === undefined || value === "") return "N/A";
    const x = typeof value === "number" ? value : Number(value);
    if (!Number.isFinite(x)) return "N/A";
    const digits = Math.max(0, Math.min(100, Math.trunc(Number(decimals) || 0)));
    if (Math.abs(x) < 1e21) return x.toFixed(digits);
    const whole = BigInt(x).toString();
    return digits === 0 ? whole : whole + "." + "0".repeat(digits);
}

// A number that should be whole (group size, count of groups), or "N/A".
export function formatWhole(value) {
    if (!isFiniteNumber(value)) return "N/A";
    return formatFixed(Math.trunc(value), 0);
}

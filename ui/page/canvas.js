// Drawing on the 600 × 400 canvas `chart` and filling the legend block above it: the plot's
// geometry, its two scales, the drawing primitives and the legend. What a chart shows is in
// charts.js. Nothing here throws on a value it cannot place (null, not finite, a concentration
// that is not positive): such a value is left out.

import { formatFixed, isFiniteNumber } from "./format.js";

export const WIDTH = 600;
export const HEIGHT = 400;
export const LEFT = 80;
export const RIGHT = 520;
export const TOP = 80;
export const BOTTOM = 320;

export const COLOURS = {
    axis: "#333", label: "#666", grid: "#ddd", line: "#007bff", point: "#dc3545",
    lc50: "#28a745", ec10: "#ffc107", ec90: "#fd7e14", band: "rgba(40, 167, 69, 0.2)",
    bandLegend: "rgba(40, 167, 69, 0.3)",
};

// ---- scales -----------------------------------------------------------------------------------

// Log-scale horizontal axis over the given concentrations. When they are all equal the axis spans
// one decade either side, so the points still stand in the middle of the plot.
export function concentrationScale(concentrations) {
    const logs = concentrations.filter((c) => isFiniteNumber(c) && c > 0).map(Math.log10);
    if (logs.length === 0) return null;
    let low = Math.min(...logs);
    let high = Math.max(...logs);
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    return {
        low, high,
        x(c) {
            if (!isFiniteNumber(c) || c <= 0) return NaN;
            return LEFT + (Math.log10(c) - low) / (high - low) * (RIGHT - LEFT);
        },
    };
}

export function valueScale(vmin, vmax) {
    return {
        vmin, vmax,
        y(v) {
            if (!isFiniteNumber(v)) return NaN;
            return BOTTOM - (v - vmin) / (vmax - vmin) * (BOTTOM - TOP);
        },
    };
}

// Tick labels of the concentration axis. Below 0.01 two decimals would read "0.00", so such
// ticks keep two significant digits instead.
export function concentrationLabel(c) {
    if (c >= 1) return formatFixed(c, 1);
    if (c >= 0.01) return formatFixed(c, 2);
    return formatFixed(c, Math.min(20, 1 - Math.floor(Math.log10(c))));
}

// ---- legend -----------------------------------------------------------------------------------

function legendMarker(item) {
    const marker = document.createElement("span");
    marker.style.display = "inline-block";
    marker.style.flex = "0 0 auto";
    marker.style.background = item.color;
    if (item.type === "circle") {
        marker.style.width = "12px";
        marker.style.height = "12px";
        marker.style.borderRadius = "50%";
    } else if (item.type === "line") {
        marker.style.width = "25px";
        marker.style.height = "3px";
    } else {
        marker.style.width = "15px";
        marker.style.height = "10px";
        marker.style.boxSizing = "border-box";
        marker.style.border = "1px solid " + (item.borderColor || item.color);
    }
    return marker;
}

// Shows the legend block with one row of items ({type: circle|line|area, color, borderColor, text}).
// Texts go in as text, never as markup: units and other user texts show exactly as typed.
export function createLegend(items) {
    const legend = document.getElementById("chart-legend");
    if (!legend) return;
    const row = document.createElement("div");
    row.style.display = "flex";
    row.style.flexWrap = "wrap";
    row.style.alignItems = "center";
    row.style.gap = "20px";
    for (const item of items) {
        const entry = document.createElement("span");
        entry.className = "legend-item";
        entry.style.display = "inline-flex";
        entry.style.alignItems = "center";
        entry.style.gap = "5px";
        const text = document.createElement("span");
        text.textContent = item.text;
        entry.append(legendMarker(item), text);
        row.appendChild(entry);
    }
    legend.replaceChildren(row);
    legend.style.display = "block";
}

// A legend concentration fixed to 3 decimals, or an em dash where the analysis gave none: null,
// or the 0 that a degenerate fit can produce, which no concentration axis can place either.
export function legendNumber(v) {
    return isFiniteNumber(v) && v > 0 ? formatFixed(v, 3) : "\u2014";
}

// ---- drawing primitives -----------------------------------------------------------------------

// Fresh context state and a white background: nothing of an earlier chart survives.
export function startCanvas() {
    const canvas = document.getElementById("chart");
    if (!canvas) return null;
    const ctx = canvas.getContext("2d");
    if (!ctx) return null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.setLineDash([]);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, WIDTH, HEIGHT);
    return ctx;
}

export function placed(...coords) {
    return coords.every(isFiniteNumber);
}

export function line(ctx, x1, y1, x2, y2, colour, width, dash) {
    if (!placed(x1, y1, x2, y2)) return;
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.setLineDash(dash || []);
    ctx.beginPath();
    ctx.moveTo(x1, y1);
    ctx.lineTo(x2, y2);
    ctx.stroke();
    ctx.setLineDash([]);
}

export function dot(ctx, position, radius, colour) {
    if (!placed(position.x, position.y)) return;
    ctx.fillStyle = colour;
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.arc(position.x, position.y, radius, 0, 2 * Math.PI);
    ctx.fill();
    ctx.stroke();
}

// One path through the positions; a position that cannot be placed breaks the path.
export function path(ctx, positions, colour, width) {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.setLineDash([]);
    ctx.beginPath();
    let open = false;
    for (const p of positions) {
        if (!placed(p.x, p.y)) {
            open = false;
            continue;
        }
        if (open) ctx.lineTo(p.x, p.y);
        else ctx.moveTo(p.x, p.y);
        open = true;
    }
    ctx.stroke();
}

export function axes(ctx) {
    line(ctx, LEFT, TOP, LEFT, BOTTOM, COLOURS.axis, 2);
    line(ctx, LEFT, BOTTOM, RIGHT, BOTTOM, COLOURS.axis, 2);
}

export function concentrationTicks(ctx, xScale, tickColour) {
    if (!xScale) return;
    ctx.font = "12px Arial";
    ctx.textAlign = "center";
    for (let i = 0; i <= 5; i++) {
        const c = Math.pow(10, xScale.low + (xScale.high - xScale.low) * i / 5);
        const x = xScale.x(c);
        line(ctx, x, BOTTOM - 5, x, BOTTOM + 5, tickColour, 1);
        ctx.fillStyle = COLOURS.label;
        ctx.fillText(concentrationLabel(c), x, 340);
        if (i > 0 && i < 5) line(ctx, x, TOP, x, BOTTOM, COLOURS.grid, 1);
    }
}

// Value ticks with their grid; the dashed blue line marks the tick that lies within the
// tolerance of the reference level, when there is one.
export function valueTicks(ctx, yScale, count, tickColour, label, reference, tolerance) {
    ctx.font = "12px Arial";
    for (let i = 0; i <= count; i++) {
        const v = yScale.vmin + (yScale.vmax - yScale.vmin) * i / count;
        const y = yScale.y(v);
        line(ctx, LEFT - 5, y, LEFT + 5, y, tickColour, 1);
        ctx.fillStyle = COLOURS.label;
        ctx.textAlign = "right";
        ctx.fillText(label(v), 70, y + 4);
        if (i > 0 && i < count) line(ctx, LEFT, y, RIGHT, y, COLOURS.grid, 1);
        if (Math.abs(v - reference) <= tolerance) {
            line(ctx, LEFT, y, RIGHT, y, COLOURS.line, 2, [5, 5]);
        }
    }
}

export function axisTitles(ctx, unit, yTitle) {
    ctx.font = "bold 14px Arial";
    ctx.fillStyle = COLOURS.axis;
    ctx.textAlign = "center";
    ctx.fillText("Koncentracija (" + unit + ")", 300, 380);
    ctx.save();
    ctx.translate(20, 200);
    ctx.rotate(-Math.PI / 2);
    ctx.fillText(yTitle, 0, 0);
    ctx.restore();
}

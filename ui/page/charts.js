// The dose–response chart of a result: one of three regression kinds, which plot the transformed
// points and the fitted line of the record, or the observed mortality of a method without a line.
// The canvas is also the report's chart image, so every chart starts on a white background. The
// marker heights (and the level whose tick gets the dashed line) are the method row's levels.

import {
    BOTTOM, COLOURS, LEFT, RIGHT, TOP,
    axes, axisTitles, concentrationScale, concentrationTicks, createLegend, dot, legendNumber, line,
    path, placed, startCanvas, valueScale, valueTicks,
} from "./canvas.js";
import { formatFixed, isFiniteNumber } from "./format.js";

// One description per regression chart: where its points are in the record, the least value range
// shown, the tick labels, how close a tick must be to the LC50 level to carry the dashed line.
const REGRESSION_KINDS = {
    probit: {
        pointsKey: "probit_data", valueKey: "probit_value", rangeMin: 3, rangeMax: 7, yDecimals: 1,
        tolerance: 0.1, tickColour: COLOURS.axis, yTitle: "Probit vrijednost",
    },
    logit: {
        pointsKey: "logit_data", valueKey: "logit_value", rangeMin: -4, rangeMax: 4, yDecimals: 1,
        tolerance: 0.1, tickColour: COLOURS.grid, yTitle: "Logit vrijednost",
    },
    weibull: {
        pointsKey: "weibull_data", valueKey: "weibull_value", rangeMin: -2, rangeMax: 2, yDecimals: 2,
        tolerance: 0.05, tickColour: COLOURS.grid, yTitle: "Weibull vrijednost",
    },
};

function additionalValues(result) {
    return (result && result.additional_values) || {};
}

function lc50Of(result) {
    return result ? result.lc50 : null;
}

function markerPositions(result, levels, x, yScale) {
    const extra = additionalValues(result);
    return {
        lc50: { x: x(lc50Of(result)), y: yScale.y(levels.lc50) },
        ec10: { x: x(extra.ec10), y: yScale.y(levels.ec10) },
        ec90: { x: x(extra.ec90), y: yScale.y(levels.ec90) },
    };
}

// Positions of everything a regression chart places, in canvas pixels. Non-finite coordinates
// mean "cannot be placed"; the drawing leaves those out.
export function regressionGeometry(kind, result, levels) {
    const spec = REGRESSION_KINDS[kind];
    const rawPoints = result && Array.isArray(result[spec.pointsKey]) ? result[spec.pointsKey] : [];
    const points = rawPoints.filter((p) => p && typeof p === "object")
        .map((p) => ({ concentration: p.concentration, value: p[spec.valueKey] }));
    const values = points.map((p) => p.value).filter(isFiniteNumber);
    const xScale = concentrationScale(points.map((p) => p.concentration));
    const yScale = valueScale(Math.min(spec.rangeMin, ...values), Math.max(spec.rangeMax, ...values));
    const x = (c) => (xScale ? xScale.x(c) : NaN);
    const fittedLine = (result && Array.isArray(result.regression_line) ? result.regression_line : [])
        .map((pair) => (Array.isArray(pair) ? { x: x(pair[0]), y: yScale.y(pair[1]) } : { x: NaN, y: NaN }));
    return {
        spec, xScale, yScale,
        line: fittedLine,
        points: points.map((p) => ({ x: x(p.concentration), y: yScale.y(p.value) })),
        markers: markerPositions(result, levels, x, yScale),
        limitsBar: hasConfidenceBand(result)
            ? { left: x(result.lower), right: x(result.upper), y: yScale.y(levels.lc50) } : null,
    };
}

// Observed mortality against concentration, from the groups the analysis used.
export function mortalityGeometry(result, levels) {
    const rawPoints = result && Array.isArray(result.mortality_data) ? result.mortality_data : [];
    const points = rawPoints.filter((p) => p && typeof p === "object");
    const xScale = concentrationScale(points.map((p) => p.concentration));
    const yScale = valueScale(0, 1);
    const x = (c) => (xScale ? xScale.x(c) : NaN);
    const band = hasConfidenceBand(result) ? { left: x(result.lower), right: x(result.upper) } : null;
    return {
        xScale, yScale, band,
        points: points.map((p) => ({ x: x(p.concentration), y: yScale.y(p.mortality) })),
        lc50X: x(lc50Of(result)),
        markers: markerPositions(result, levels, x, yScale),
    };
}

function hasConfidenceBand(result) {
    return !!result && isFiniteNumber(result.lower) && isFiniteNumber(result.upper)
        && result.lower !== 0 && result.upper !== 0;
}

// ---- legends ----------------------------------------------------------------------------------

// A maximum-likelihood record carries its goodness of fit; its line is the fitted curve.
function isLikelihoodFit(result) {
    return !!result && typeof result.goodness_of_fit === "object" && result.goodness_of_fit !== null;
}

function regressionLegend(result, unit) {
    const extra = additionalValues(result);
    const items = [
        { type: "circle", color: COLOURS.point, text: "Eksperimentalni podaci" },
        {
            type: "line", color: COLOURS.line,
            text: isLikelihoodFit(result) ? "Krivulja najveće vjerodostojnosti" : "Regresijska linija",
        },
        { type: "circle", color: COLOURS.lc50, text: "LC₅₀/EC₅₀ = " + legendNumber(lc50Of(result)) + " " + unit },
        { type: "circle", color: COLOURS.ec10, text: "EC₁₀ = " + legendNumber(extra.ec10) + " " + unit },
        { type: "circle", color: COLOURS.ec90, text: "EC₉₀ = " + legendNumber(extra.ec90) + " " + unit },
    ];
    if (hasConfidenceBand(result)) {
        items.push({
            type: "line", color: COLOURS.lc50,
            text: "95% CI LC₅₀: " + formatFixed(result.lower, 3) + " - " + formatFixed(result.upper, 3) + " " + unit,
        });
    }
    return items;
}

// The LC50's 95 % limits as a bar on the 50 % level with end ticks, kept inside the plot (a limit
// beyond the tested range runs to the plot's edge, without its tick).
function drawLimitsBar(ctx, bar) {
    if (!bar || !placed(bar.left, bar.right, bar.y)) return;
    const left = Math.max(LEFT, Math.min(RIGHT, bar.left));
    const right = Math.max(LEFT, Math.min(RIGHT, bar.right));
    line(ctx, left, bar.y, right, bar.y, COLOURS.lc50, 4);
    if (bar.left >= LEFT && bar.left <= RIGHT) line(ctx, left, bar.y - 7, left, bar.y + 7, COLOURS.lc50, 3);
    if (bar.right >= LEFT && bar.right <= RIGHT) line(ctx, right, bar.y - 7, right, bar.y + 7, COLOURS.lc50, 3);
}

function mortalityLegend(result, unit) {
    const extra = additionalValues(result);
    const items = [
        { type: "circle", color: COLOURS.point, text: "Eksperimentalni podaci" },
        { type: "line", color: COLOURS.line, text: "Krivulja smrtnosti" },
        { type: "circle", color: COLOURS.lc50, text: "LC₅₀/EC₅₀ = " + legendNumber(lc50Of(result)) + " " + unit },
        { type: "circle", color: COLOURS.ec10, text: "EC₁₀ (procjena) = " + legendNumber(extra.ec10) + " " + unit },
        { type: "circle", color: COLOURS.ec90, text: "EC₉₀ (procjena) = " + legendNumber(extra.ec90) + " " + unit },
    ];
    if (hasConfidenceBand(result)) {
        items.push({
            type: "area", color: COLOURS.bandLegend, borderColor: COLOURS.lc50,
            text: "95% CI: " + formatFixed(result.lower, 3) + " - " + formatFixed(result.upper, 3) + " " + unit,
        });
    }
    return items;
}

// ---- the two charts ---------------------------------------------------------------------------

function drawRegressionChart(kind, result, levels, unit) {
    const ctx = startCanvas();
    createLegend(regressionLegend(result, unit));
    if (!ctx) return;
    const g = regressionGeometry(kind, result, levels);
    axes(ctx);
    concentrationTicks(ctx, g.xScale, g.spec.tickColour);
    valueTicks(ctx, g.yScale, 8, g.spec.tickColour, (v) => formatFixed(v, g.spec.yDecimals),
        levels.lc50, g.spec.tolerance);
    // The fitted line stays inside the plot: where it runs past the value range it would cross
    // the tick labels. Markers are not clipped, so an EC below the tested range still shows.
    ctx.save();
    ctx.beginPath();
    ctx.rect(LEFT, TOP, RIGHT - LEFT, BOTTOM - TOP);
    ctx.clip();
    path(ctx, g.line, COLOURS.line, 3);
    ctx.restore();
    drawLimitsBar(ctx, g.limitsBar);
    for (const p of g.points) dot(ctx, p, 6, COLOURS.point);
    const m = g.markers;
    dot(ctx, m.lc50, 8, COLOURS.lc50);
    dot(ctx, m.ec10, 6, COLOURS.ec10);
    dot(ctx, m.ec90, 6, COLOURS.ec90);
    line(ctx, m.lc50.x, m.lc50.y, m.lc50.x, BOTTOM, COLOURS.lc50, 2, [5, 5]);
    line(ctx, m.ec10.x, m.ec10.y, m.ec10.x, BOTTOM, COLOURS.ec10, 1, [3, 3]);
    line(ctx, m.ec90.x, m.ec90.y, m.ec90.x, BOTTOM, COLOURS.ec90, 1, [3, 3]);
    axisTitles(ctx, unit, g.spec.yTitle);
}

function drawMortalityChart(result, levels, unit) {
    const ctx = startCanvas();
    createLegend(mortalityLegend(result, unit));
    if (!ctx) return;
    const g = mortalityGeometry(result, levels);
    if (g.points.length === 0) return;
    axes(ctx);
    concentrationTicks(ctx, g.xScale, COLOURS.axis);
    valueTicks(ctx, g.yScale, 10, COLOURS.axis, (v) => formatFixed(v * 100, 0) + "%", levels.lc50, 0.01);
    path(ctx, g.points, COLOURS.line, 2);
    for (const p of g.points) dot(ctx, p, 6, COLOURS.point);
    if (g.band && placed(g.band.left, g.band.right)) {
        ctx.fillStyle = COLOURS.band;
        ctx.fillRect(g.band.left, TOP, g.band.right - g.band.left, BOTTOM - TOP);
        line(ctx, g.band.left, TOP, g.band.left, BOTTOM, COLOURS.lc50, 2, [3, 3]);
        line(ctx, g.band.right, TOP, g.band.right, BOTTOM, COLOURS.lc50, 2, [3, 3]);
    }
    line(ctx, g.lc50X, TOP, g.lc50X, BOTTOM, COLOURS.lc50, 3, [5, 5]);
    dot(ctx, g.markers.lc50, 8, COLOURS.lc50);
    dot(ctx, g.markers.ec10, 6, COLOURS.ec10);
    dot(ctx, g.markers.ec90, 6, COLOURS.ec90);
    axisTitles(ctx, unit, "Smrtnost (%)");
}

// Draws the chart of a method's result (a row of methods.js) with the concentration unit given.
export function drawChart(method, result, unit) {
    const levels = method.levels(result);
    if (method.chart.kind === "mortality") {
        drawMortalityChart(result, levels, unit);
        return;
    }
    drawRegressionChart(method.chart.kind, result, levels, unit);
}

// Dose–response charts on the 600 × 400 canvas `chart` and the legend block above it.
// The canvas is also the report's chart image, so every chart paints a white background first.
// Charts never throw on a degenerate result: whatever cannot be placed (a null value, a concentration
// that is not positive, a scale without extent) is simply left out.

// Inverse of the standard normal distribution function (Wichura, algorithm AS 241, PPND16);
// relative accuracy about 1e-16, so the chart's probit levels agree with the engine's fit.
function chartInverseNormal(p) {
  if (!(p >= 0 && p <= 1)) return NaN;
  if (p === 0) return -Infinity;
  if (p === 1) return Infinity;
  const q = p - 0.5;
  if (Math.abs(q) <= 0.425) {
    const r = 0.180625 - q * q;
    return q * (((((((2509.0809287301226727 * r + 33430.575583588128105) * r + 67265.770927008700853) * r
      + 45921.953931549871457) * r + 13731.693765509461125) * r + 1971.5909503065514427) * r
      + 133.14166789178437745) * r + 3.387132872796366608)
      / (((((((5226.495278852545925 * r + 28729.085735721942674) * r + 39307.89580009271061) * r
      + 21213.794301586595867) * r + 5394.1960214247511077) * r + 687.1870074920579083) * r
      + 42.313330701600911252) * r + 1.0);
  }
  let r = q < 0 ? p : 1 - p;
  r = Math.sqrt(-Math.log(r));
  let value;
  if (r <= 5) {
    r -= 1.6;
    value = (((((((7.7454501427834140764e-4 * r + 0.0227238449892691845833) * r + 0.24178072517745061177) * r
      + 1.27045825245236838258) * r + 3.64784832476320460504) * r + 5.7694972214606914055) * r
      + 4.6303378461565452959) * r + 1.42343711074968357734)
      / (((((((1.05075007164441684324e-9 * r + 5.475938084995344946e-4) * r + 0.0151986665636164571966) * r
      + 0.14810397642748007459) * r + 0.68976733498510000455) * r + 1.6763848301838038494) * r
      + 2.05319162663775882187) * r + 1.0);
  } else {
    r -= 5;
    value = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r + 0.0012426609473880784386) * r
      + 0.026532189526576123093) * r + 0.29656057182850489123) * r + 1.7848265399172913358) * r
      + 5.4637849111641143699) * r + 6.6579046435011037772)
      / (((((((2.04426310338993978564e-15 * r + 1.4215117583164458887e-7) * r + 1.8463183175100546818e-5) * r
      + 7.868691311456132591e-4) * r + 0.0148753612908506148525) * r + 0.13692988092273580531) * r
      + 0.59983220655588793769) * r + 1.0);
  }
  return q < 0 ? -value : value;
}

// Probit (inverse normal + 5) of a mortality given in percent.
function mortality_to_probit(m) {
  return chartInverseNormal(m / 100) + 5;
}

// Logit of a mortality given in percent.
function mortality_to_logit(m) {
  const p = m / 100;
  return Math.log(p / (1 - p));
}

const CHART_WIDTH = 600;
const CHART_HEIGHT = 400;
const CHART_LEFT = 80;
const CHART_RIGHT = 520;
const CHART_TOP = 80;
const CHART_BOTTOM = 320;

const CHART_COLOURS = {
  axis: '#333', label: '#666', grid: '#ddd', line: '#007bff', point: '#dc3545',
  lc50: '#28a745', ec10: '#ffc107', ec90: '#fd7e14', band: 'rgba(40, 167, 69, 0.2)',
  bandLegend: 'rgba(40, 167, 69, 0.3)',
};

// Weibull levels on the transformed scale: y = −ln(−ln p) at 50 %, 10 % and 90 % mortality,
// the same levels the analysis reads LC50, EC10 and EC90 at, so the markers lie on the fitted line.
const WEIBULL_LEVEL_50 = 0.36651292058166435;
const WEIBULL_LEVEL_10 = -0.8340324452479557;
const WEIBULL_LEVEL_90 = 2.2503673273124454;

// One description per regression chart; the drawing code is shared.
const CHART_REGRESSION_KINDS = {
  probit: {
    pointsKey: 'probit_data', valueKey: 'probit_value', rangeMin: 3, rangeMax: 7, yDecimals: 1,
    reference: 5.0, tolerance: 0.1, lc50Level: 5.0,
    ec10Level: mortality_to_probit(10), ec90Level: mortality_to_probit(90),
    tickColour: CHART_COLOURS.axis, yTitle: 'Probit vrijednost',
  },
  logit: {
    pointsKey: 'logit_data', valueKey: 'logit_value', rangeMin: -4, rangeMax: 4, yDecimals: 1,
    reference: 0, tolerance: 0.1, lc50Level: 0,
    ec10Level: mortality_to_logit(10), ec90Level: mortality_to_logit(90),
    tickColour: CHART_COLOURS.grid, yTitle: 'Logit vrijednost',
  },
  weibull: {
    pointsKey: 'weibull_data', valueKey: 'weibull_value', rangeMin: -2, rangeMax: 2, yDecimals: 2,
    reference: WEIBULL_LEVEL_50, tolerance: 0.05, lc50Level: WEIBULL_LEVEL_50,
    ec10Level: WEIBULL_LEVEL_10, ec90Level: WEIBULL_LEVEL_90,
    tickColour: CHART_COLOURS.grid, yTitle: 'Weibull vrijednost',
  },
};

function chartIsNumber(v) {
  return typeof v === 'number' && Number.isFinite(v);
}

// A legend concentration fixed to 3 decimals, or an em dash where the analysis gave none: null,
// or the 0 that a degenerate fit can produce, which no concentration axis can place either.
function chartLegendNumber(v) {
  return chartIsNumber(v) && v > 0 ? formatFixed(v, 3) : '\u2014';
}

// Log-scale horizontal axis over the given concentrations. When they are all equal the axis spans
// one decade either side, so the points still stand in the middle of the plot.
function chartConcentrationScale(concentrations) {
  const logs = concentrations.filter((c) => chartIsNumber(c) && c > 0).map(Math.log10);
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
      if (!chartIsNumber(c) || c <= 0) return NaN;
      return CHART_LEFT + (Math.log10(c) - low) / (high - low) * (CHART_RIGHT - CHART_LEFT);
    },
  };
}

function chartValueScale(vmin, vmax) {
  return {
    vmin, vmax,
    y(v) {
      if (!chartIsNumber(v)) return NaN;
      return CHART_BOTTOM - (v - vmin) / (vmax - vmin) * (CHART_BOTTOM - CHART_TOP);
    },
  };
}

// Tick labels of the concentration axis. Below 0.01 two decimals would read "0.00", so such
// ticks keep two significant digits instead.
function chartConcentrationLabel(c) {
  if (c >= 1) return formatFixed(c, 1);
  if (c >= 0.01) return formatFixed(c, 2);
  return formatFixed(c, Math.min(20, 1 - Math.floor(Math.log10(c))));
}

// Positions of everything a regression chart places, in canvas pixels. Non-finite coordinates
// mean "cannot be placed"; the drawing leaves those out.
function chartRegressionGeometry(kind, result) {
  const spec = CHART_REGRESSION_KINDS[kind];
  const rawPoints = result && Array.isArray(result[spec.pointsKey]) ? result[spec.pointsKey] : [];
  const points = rawPoints.filter((p) => p && typeof p === 'object')
    .map((p) => ({ concentration: p.concentration, value: p[spec.valueKey] }));
  const values = points.map((p) => p.value).filter(chartIsNumber);
  const xScale = chartConcentrationScale(points.map((p) => p.concentration));
  const yScale = chartValueScale(Math.min(spec.rangeMin, ...values), Math.max(spec.rangeMax, ...values));
  const x = (c) => (xScale ? xScale.x(c) : NaN);
  const line = (result && Array.isArray(result.regression_line) ? result.regression_line : [])
    .map((pair) => (Array.isArray(pair) ? { x: x(pair[0]), y: yScale.y(pair[1]) } : { x: NaN, y: NaN }));
  const extra = (result && result.additional_values) || {};
  return {
    spec, xScale, yScale,
    line,
    points: points.map((p) => ({ x: x(p.concentration), y: yScale.y(p.value) })),
    markers: {
      lc50: { x: x(result ? result.lc50 : null), y: yScale.y(spec.lc50Level) },
      ec10: { x: x(extra.ec10), y: yScale.y(spec.ec10Level) },
      ec90: { x: x(extra.ec90), y: yScale.y(spec.ec90Level) },
    },
  };
}

// ---- legend ----------------------------------------------------------------------------------

function chartLegendMarker(item) {
  const marker = document.createElement('span');
  marker.style.display = 'inline-block';
  marker.style.flex = '0 0 auto';
  marker.style.background = item.color;
  if (item.type === 'circle') {
    marker.style.width = '12px';
    marker.style.height = '12px';
    marker.style.borderRadius = '50%';
  } else if (item.type === 'line') {
    marker.style.width = '25px';
    marker.style.height = '3px';
  } else {
    marker.style.width = '15px';
    marker.style.height = '10px';
    marker.style.boxSizing = 'border-box';
    marker.style.border = '1px solid ' + (item.borderColor || item.color);
  }
  return marker;
}

// Shows the legend block with one row of items ({type: circle|line|area, color, borderColor, text}).
// Texts go in as text, never as markup: units and other user texts show exactly as typed.
function createLegend(items) {
  const legend = document.getElementById('chart-legend');
  if (!legend) return;
  const row = document.createElement('div');
  row.style.display = 'flex';
  row.style.flexWrap = 'wrap';
  row.style.alignItems = 'center';
  row.style.gap = '20px';
  for (const item of items) {
    const entry = document.createElement('span');
    entry.className = 'legend-item';
    entry.style.display = 'inline-flex';
    entry.style.alignItems = 'center';
    entry.style.gap = '5px';
    const text = document.createElement('span');
    text.textContent = item.text;
    entry.append(chartLegendMarker(item), text);
    row.appendChild(entry);
  }
  legend.replaceChildren(row);
  legend.style.display = 'block';
}

function chartRegressionLegend(result, unit) {
  const extra = (result && result.additional_values) || {};
  return [
    { type: 'circle', color: CHART_COLOURS.point, text: 'Eksperimentalni podaci' },
    { type: 'line', color: CHART_COLOURS.line, text: 'Regresijska linija' },
    { type: 'circle', color: CHART_COLOURS.lc50, text: 'LC₅₀/EC₅₀ = ' + chartLegendNumber(result && result.lc50) + ' ' + unit },
    { type: 'circle', color: CHART_COLOURS.ec10, text: 'EC₁₀ = ' + chartLegendNumber(extra.ec10) + ' ' + unit },
    { type: 'circle', color: CHART_COLOURS.ec90, text: 'EC₉₀ = ' + chartLegendNumber(extra.ec90) + ' ' + unit },
  ];
}

// ---- drawing primitives ----------------------------------------------------------------------

// Fresh context state and a white background: nothing of an earlier chart survives.
function chartStartCanvas() {
  const canvas = document.getElementById('chart');
  if (!canvas || typeof canvas.getContext !== 'function') return null;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.setLineDash([]);
  ctx.globalAlpha = 1;
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, CHART_WIDTH, CHART_HEIGHT);
  return ctx;
}

function chartPlaced(...coords) {
  return coords.every(chartIsNumber);
}

function chartLine(ctx, x1, y1, x2, y2, colour, width, dash) {
  if (!chartPlaced(x1, y1, x2, y2)) return;
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.setLineDash(dash || []);
  ctx.beginPath();
  ctx.moveTo(x1, y1);
  ctx.lineTo(x2, y2);
  ctx.stroke();
  ctx.setLineDash([]);
}

function chartDot(ctx, position, radius, colour) {
  if (!chartPlaced(position.x, position.y)) return;
  ctx.fillStyle = colour;
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.arc(position.x, position.y, radius, 0, 2 * Math.PI);
  ctx.fill();
  ctx.stroke();
}

// One path through the positions; a position that cannot be placed breaks the path.
function chartPath(ctx, positions, colour, width) {
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.setLineDash([]);
  ctx.beginPath();
  let open = false;
  for (const p of positions) {
    if (!chartPlaced(p.x, p.y)) {
      open = false;
      continue;
    }
    if (open) ctx.lineTo(p.x, p.y);
    else ctx.moveTo(p.x, p.y);
    open = true;
  }
  ctx.stroke();
}

function chartAxes(ctx) {
  chartLine(ctx, CHART_LEFT, CHART_TOP, CHART_LEFT, CHART_BOTTOM, CHART_COLOURS.axis, 2);
  chartLine(ctx, CHART_LEFT, CHART_BOTTOM, CHART_RIGHT, CHART_BOTTOM, CHART_COLOURS.axis, 2);
}

function chartConcentrationTicks(ctx, xScale, tickColour) {
  if (!xScale) return;
  ctx.font = '12px Arial';
  ctx.textAlign = 'center';
  for (let i = 0; i <= 5; i++) {
    const c = Math.pow(10, xScale.low + (xScale.high - xScale.low) * i / 5);
    const x = xScale.x(c);
    chartLine(ctx, x, CHART_BOTTOM - 5, x, CHART_BOTTOM + 5, tickColour, 1);
    ctx.fillStyle = CHART_COLOURS.label;
    ctx.fillText(chartConcentrationLabel(c), x, 340);
    if (i > 0 && i < 5) chartLine(ctx, x, CHART_TOP, x, CHART_BOTTOM, CHART_COLOURS.grid, 1);
  }
}

// Value ticks with their grid; the dashed blue line marks the tick that lies within the
// tolerance of the reference level, when there is one.
function chartValueTicks(ctx, yScale, count, tickColour, label, reference, tolerance) {
  ctx.font = '12px Arial';
  for (let i = 0; i <= count; i++) {
    const v = yScale.vmin + (yScale.vmax - yScale.vmin) * i / count;
    const y = yScale.y(v);
    chartLine(ctx, CHART_LEFT - 5, y, CHART_LEFT + 5, y, tickColour, 1);
    ctx.fillStyle = CHART_COLOURS.label;
    ctx.textAlign = 'right';
    ctx.fillText(label(v), 70, y + 4);
    if (i > 0 && i < count) chartLine(ctx, CHART_LEFT, y, CHART_RIGHT, y, CHART_COLOURS.grid, 1);
    if (Math.abs(v - reference) <= tolerance) {
      chartLine(ctx, CHART_LEFT, y, CHART_RIGHT, y, CHART_COLOURS.line, 2, [5, 5]);
    }
  }
}

function chartAxisTitles(ctx, unit, yTitle) {
  ctx.font = 'bold 14px Arial';
  ctx.fillStyle = CHART_COLOURS.axis;
  ctx.textAlign = 'center';
  ctx.fillText('Koncentracija (' + unit + ')', 300, 380);
  ctx.save();
  ctx.translate(20, 200);
  ctx.rotate(-Math.PI / 2);
  ctx.fillText(yTitle, 0, 0);
  ctx.restore();
}

// ---- the charts --------------------------------------------------------------------------------

function chartDrawRegression(kind, result) {
  const ctx = chartStartCanvas();
  const unit = getSelectedUnit();
  createLegend(chartRegressionLegend(result, unit));
  if (!ctx) return;
  const g = chartRegressionGeometry(kind, result);
  chartAxes(ctx);
  chartConcentrationTicks(ctx, g.xScale, g.spec.tickColour);
  chartValueTicks(ctx, g.yScale, 8, g.spec.tickColour, (v) => formatFixed(v, g.spec.yDecimals),
    g.spec.reference, g.spec.tolerance);
  // The fitted line stays inside the plot: where it runs past the value range it would cross
  // the tick labels. Markers are not clipped, so an EC below the tested range still shows.
  ctx.save();
  ctx.beginPath();
  ctx.rect(CHART_LEFT, CHART_TOP, CHART_RIGHT - CHART_LEFT, CHART_BOTTOM - CHART_TOP);
  ctx.clip();
  chartPath(ctx, g.line, CHART_COLOURS.line, 3);
  ctx.restore();
  for (const p of g.points) chartDot(ctx, p, 6, CHART_COLOURS.point);
  const m = g.markers;
  chartDot(ctx, m.lc50, 8, CHART_COLOURS.lc50);
  chartDot(ctx, m.ec10, 6, CHART_COLOURS.ec10);
  chartDot(ctx, m.ec90, 6, CHART_COLOURS.ec90);
  chartLine(ctx, m.lc50.x, m.lc50.y, m.lc50.x, CHART_BOTTOM, CHART_COLOURS.lc50, 2, [5, 5]);
  chartLine(ctx, m.ec10.x, m.ec10.y, m.ec10.x, CHART_BOTTOM, CHART_COLOURS.ec10, 1, [3, 3]);
  chartLine(ctx, m.ec90.x, m.ec90.y, m.ec90.x, CHART_BOTTOM, CHART_COLOURS.ec90, 1, [3, 3]);
  chartAxisTitles(ctx, unit, g.spec.yTitle);
}

function drawChart(results) {
  chartDrawRegression('probit', results);
}

function drawChartLogit(results) {
  chartDrawRegression('logit', results);
}

function drawChartWeibull(results) {
  chartDrawRegression('weibull', results);
}

function chartSpearmanKarberLegend(result, unit) {
  const extra = (result && result.additional_values) || {};
  const items = [
    { type: 'circle', color: CHART_COLOURS.point, text: 'Eksperimentalni podaci' },
    { type: 'line', color: CHART_COLOURS.line, text: 'Krivulja smrtnosti' },
    { type: 'circle', color: CHART_COLOURS.lc50, text: 'LC₅₀/EC₅₀ = ' + chartLegendNumber(result && result.lc50) + ' ' + unit },
    { type: 'circle', color: CHART_COLOURS.ec10, text: 'EC₁₀ (procjena) = ' + chartLegendNumber(extra.ec10) + ' ' + unit },
    { type: 'circle', color: CHART_COLOURS.ec90, text: 'EC₉₀ (procjena) = ' + chartLegendNumber(extra.ec90) + ' ' + unit },
  ];
  if (chartHasConfidenceBand(result)) {
    items.push({
      type: 'area', color: CHART_COLOURS.bandLegend, borderColor: CHART_COLOURS.lc50,
      text: '95% CI: ' + formatFixed(result.lower, 3) + ' - ' + formatFixed(result.upper, 3) + ' ' + unit,
    });
  }
  return items;
}

function chartHasConfidenceBand(result) {
  return !!result && chartIsNumber(result.lower) && chartIsNumber(result.upper)
    && result.lower !== 0 && result.upper !== 0;
}

// Observed mortality against concentration, from the form's data as it stands now.
function chartSpearmanKarberGeometry(result, data) {
  const concentrations = data && Array.isArray(data.concentrations) ? data.concentrations : [];
  const totals = data && Array.isArray(data.total_organisms) ? data.total_organisms : [];
  const dead = data && Array.isArray(data.dead_organisms) ? data.dead_organisms : [];
  const xScale = chartConcentrationScale(concentrations);
  const yScale = chartValueScale(0, 1);
  const x = (c) => (xScale ? xScale.x(c) : NaN);
  const rows = Math.min(concentrations.length, totals.length, dead.length);
  const points = [];
  for (let i = 0; i < rows; i++) {
    points.push({ x: x(concentrations[i]), y: yScale.y(totals[i] > 0 ? dead[i] / totals[i] : NaN) });
  }
  const extra = (result && result.additional_values) || {};
  const band = chartHasConfidenceBand(result) ? { left: x(result.lower), right: x(result.upper) } : null;
  return {
    xScale, yScale, points, band,
    lc50X: x(result ? result.lc50 : null),
    markers: {
      lc50: { x: x(result ? result.lc50 : null), y: yScale.y(0.5) },
      ec10: { x: x(extra.ec10), y: yScale.y(0.1) },
      ec90: { x: x(extra.ec90), y: yScale.y(0.9) },
    },
  };
}

function drawChartSpearmanKarber(results) {
  const ctx = chartStartCanvas();
  const unit = getSelectedUnit();
  createLegend(chartSpearmanKarberLegend(results, unit));
  if (!ctx) return;
  const data = typeof collectData === 'function' ? collectData() : null;
  if (!data || !Array.isArray(data.concentrations) || data.concentrations.length === 0) return;
  const g = chartSpearmanKarberGeometry(results, data);
  chartAxes(ctx);
  chartConcentrationTicks(ctx, g.xScale, CHART_COLOURS.axis);
  chartValueTicks(ctx, g.yScale, 10, CHART_COLOURS.axis, (v) => formatFixed(v * 100, 0) + '%', 0.5, 0.01);
  chartPath(ctx, g.points, CHART_COLOURS.line, 2);
  for (const p of g.points) chartDot(ctx, p, 6, CHART_COLOURS.point);
  if (g.band && chartPlaced(g.band.left, g.band.right)) {
    ctx.fillStyle = CHART_COLOURS.band;
    ctx.fillRect(g.band.left, CHART_TOP, g.band.right - g.band.left, CHART_BOTTOM - CHART_TOP);
    chartLine(ctx, g.band.left, CHART_TOP, g.band.left, CHART_BOTTOM, CHART_COLOURS.lc50, 2, [3, 3]);
    chartLine(ctx, g.band.right, CHART_TOP, g.band.right, CHART_BOTTOM, CHART_COLOURS.lc50, 2, [3, 3]);
  }
  chartLine(ctx, g.lc50X, CHART_TOP, g.lc50X, CHART_BOTTOM, CHART_COLOURS.lc50, 3, [5, 5]);
  chartDot(ctx, g.markers.lc50, 8, CHART_COLOURS.lc50);
  chartDot(ctx, g.markers.ec10, 6, CHART_COLOURS.ec10);
  chartDot(ctx, g.markers.ec90, 6, CHART_COLOURS.ec90);
  chartAxisTitles(ctx, unit, 'Smrtnost (%)');
}

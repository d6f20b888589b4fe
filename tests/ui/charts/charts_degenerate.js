// Results the analysis cannot complete (null values, every group at one concentration) and hostile
// unit texts draw without a script error: what cannot be placed is left out, the legend shows an
// em dash, the text shows as typed. The dashed 50 % line marks a tick only when one is close enough.
const { concentrationLabel } = await ui.module('page/canvas.js');
const { drawChart, regressionGeometry } = await ui.module('page/charts.js');
const { getSelectedUnit } = await ui.module('page/form.js');
const { methodFor } = await ui.module('page/methods.js');
const ctx = document.getElementById('chart').getContext('2d');
const rgba = (x, y) => Array.from(ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data);
const isBlue = (p) => Math.abs(p[0] - 0) < 40 && Math.abs(p[1] - 123) < 40 && Math.abs(p[2] - 255) < 40;
const legendTexts = () => Array.from(document.querySelectorAll('#chart-legend .legend-item')).map((e) => e.textContent);
const fail = (message) => { throw new Error(message); };
const nullBlocks = {
  ec10: null, ec90: null, loec: null, noec: null, matc: null,
  benchmark_doses: { bmc10: null, bmcl10: null, bmcu10: null, bmc20: null, bmcl20: null, bmcu20: null },
  risk_assessment: { pod: null, pnec_aquatic: null, pnec_terrestrial: null, pnec_sediment: null },
};
// The levels each regression record carries: the model's transforms of 50 %, 10 % and 90 %.
const LEVELS = {
  Probit: { lc50: 5, ec10: 3.718448434455399, ec90: 6.281551565544601 },
  Logit: { lc50: 0, ec10: -2.197224577336219, ec90: 2.1972245773362196 },
  Weibull: { lc50: 0.36651292058166435, ec10: -0.8340324452479557, ec90: 2.2503673273124454 },
};
const KEYS = {
  Probit: ['probit', 'probit_data', 'probit_value'],
  Logit: ['logit', 'logit_data', 'logit_value'],
  Weibull: ['weibull', 'weibull_data', 'weibull_value'],
};
function regressionRecord(method, concentrations, values, line) {
  const [, pointsKey, valueKey] = KEYS[method];
  return {
    lc50: null, slope: null, intercept: null, r_squared: null,
    [pointsKey]: concentrations.map((c, i) => ({ concentration: c, [valueKey]: values[i] })),
    regression_line: line, additional_values: nullBlocks, control: null, levels: LEVELS[method],
  };
}
const draw = (method, record) => drawChart(methodFor(method), record, getSelectedUnit());

// Every group at 2 mg/L: the points stand in the middle of the plot, the rest is left out.
const regressionCharts = [
  ['Probit', [4, 5, 6]],
  ['Logit', [-1, 0, null]],
  ['Weibull', [-0.5, 0.4, 1]],
];
for (const [method, values] of regressionCharts) {
  const record = regressionRecord(method, [2, 2, 2], values, [[2, null], [2, null]]);
  if (method === 'Weibull') record.lc50 = 0;  // what exp(−∞) gives for a flat fit
  draw(method, record);
  const texts = legendTexts();
  if (texts[2] !== 'LC₅₀/EC₅₀ = — mg/L' || texts[3] !== 'EC₁₀ = — mg/L') fail(method + ': ' + JSON.stringify(texts));
  const y = regressionGeometry(KEYS[method][0], regressionRecord(method, [2, 2, 2], values, []), LEVELS[method]).points[0].y;
  const point = rgba(300, y);
  if (!(point[0] > 200 && point[1] < 90)) fail(method + ': no data point at the middle, pixel ' + point);
}
// An empty or missing record draws axes only.
draw('Logit', {});
draw('Weibull', null);

// The Spearman–Kärber chart draws the groups of its record: three at one concentration, nulls
// for everything computed.
draw('Spearman–Kärber', {
  lc50: null, lower: null, upper: null, n: 3, additional_values: nullBlocks, control: null,
  mortality_data: [{ concentration: 2, mortality: 0 }, { concentration: 2, mortality: 0.5 }, { concentration: 2, mortality: 1 }],
});
if (legendTexts().length !== 5) fail('Spearman–Kärber: band item without limits');
if (rgba(300, 200)[0] < 200) fail('Spearman–Kärber: no point at 50 % in the middle');
draw('Spearman–Kärber', null);
if (rgba(300, 200).join() !== '255,255,255,255') fail('Spearman–Kärber: a record without groups drew more than white');

// The real analyses of that form complete their display; the chart never reports a failure.
await ui.set('concentrations', '2\n2\n2');
await ui.set('total-organisms', '20\n20\n20');
await ui.set('dead-organisms', '0\n10\n20');

for (const method of ['Probit', 'Logit', 'Weibull']) {
  await ui.set('method', method);
  document.getElementById('results-content').innerHTML = '';
  document.getElementById('error-container').innerHTML = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => !document.getElementById('calculate-btn').disabled
    && (document.getElementById('results-content').textContent !== '' || document.getElementById('error-container').textContent !== ''));
  const error = document.getElementById('error-container').textContent;
  if (error !== '') fail(method + ' on one concentration: ' + error);
}

// The dashed line marks the tick within the tolerance of the 50 % level, and only such a tick.
// No fitted line is drawn here, so every blue pixel in the plot belongs to the dashed line.
const referenceCases = [
  // [method, lowest and highest value, row of the dashed line or null]
  ['Probit', [3.2, 6.8], 200],
  ['Probit', [2.9, 7.5], null],
  ['Logit', [-3, 3], 200],
  ['Weibull', [-1.5, 1.5], null],
  ['Weibull', [-1.5, 2.7330258411633], 200],
];
for (const [kind, values, row] of referenceCases) {
  draw(kind, regressionRecord(kind, [1, 10], values, []));
  const blueRows = new Set();
  const image = ctx.getImageData(90, 85, 420, 230).data;
  for (let i = 0; i < image.length; i += 4) {
    if (isBlue([image[i], image[i + 1], image[i + 2]])) blueRows.add(85 + Math.floor(i / 4 / 420));
  }
  const rows = [...blueRows];
  if (row === null && rows.length) fail(kind + ' ' + values + ': dashed line at rows ' + rows);
  if (row !== null && !rows.every((r) => Math.abs(r - row) <= 1)) fail(kind + ' ' + values + ': rows ' + rows);
  if (row !== null && !rows.length) fail(kind + ' ' + values + ': no dashed line');
}

// Concentration tick labels keep their digits below 0.01 instead of reading 0.00.
const labelCases = [[0.1, '0.10'], [0.63, '0.63'], [1.6, '1.6'], [10, '10.0'], [0.005, '0.0050'], [0.000123, '0.00012']];
for (const [c, label] of labelCases) {
  if (concentrationLabel(c) !== label) fail('tick label of ' + c + ' is ' + concentrationLabel(c));
}

// A unit typed as markup shows as the characters typed; nothing of it runs.
await ui.set('unit', 'custom');
await ui.set('custom-unit', '<img src=x onerror="window.unitMarkupRan=1">');
draw('Probit', regressionRecord('Probit', [1, 10], [4, 6], []));
// A missing image of our own, asked for after the legend: once its error has fired, an image the
// unit had made (asked for earlier, from the same place) has fired its handler too.
await new Promise((resolve) => {
  const probe = new Image();
  probe.onerror = resolve;
  probe.onload = resolve;
  probe.src = 'no-such-image-' + Date.now() + '.png';
});
if (document.querySelector('#chart-legend img')) fail('the unit became an element');
if (!legendTexts()[2].endsWith('<img src=x onerror="window.unitMarkupRan=1">')) fail('unit text ' + legendTexts()[2]);
if (window.unitMarkupRan) fail('the unit text ran as script');
return 'ok';

// Results the analysis cannot complete (null values, every group at one concentration) and hostile
// unit texts draw without a script error: what cannot be placed is left out, the legend shows an
// em dash, the text shows as typed. The dashed 50 % line marks a tick only when one is close enough.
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
function regressionRecord(pointsKey, valueKey, concentrations, values, line) {
  return {
    lc50: null, slope: null, intercept: null, r_squared: null,
    [pointsKey]: concentrations.map((c, i) => ({ concentration: c, [valueKey]: values[i] })),
    regression_line: line, additional_values: nullBlocks,
  };
}

// Every group at 2 mg/L: the points stand in the middle of the plot, the rest is left out.
const regressionCharts = [
  ['drawChart', 'probit_data', 'probit_value', [4, 5, 6]],
  ['drawChartLogit', 'logit_data', 'logit_value', [-1, 0, null]],
  ['drawChartWeibull', 'weibull_data', 'weibull_value', [-0.5, 0.4, 1]],
];
for (const [draw, pointsKey, valueKey, values] of regressionCharts) {
  const record = regressionRecord(pointsKey, valueKey, [2, 2, 2], values, [[2, null], [2, null]]);
  if (draw === 'drawChartWeibull') record.lc50 = 0;  // what exp(−∞) gives for a flat fit
  window[draw](record);
  const texts = legendTexts();
  if (texts[2] !== 'LC₅₀/EC₅₀ = — mg/L' || texts[3] !== 'EC₁₀ = — mg/L') fail(draw + ': ' + JSON.stringify(texts));
  const y = chartRegressionGeometry(draw === 'drawChart' ? 'probit' : draw === 'drawChartLogit' ? 'logit' : 'weibull',
    regressionRecord(pointsKey, valueKey, [2, 2, 2], values, [])).points[0].y;
  const point = rgba(300, y);
  if (!(point[0] > 200 && point[1] < 90)) fail(draw + ': no data point at the middle, pixel ' + point);
}
// An empty or missing record draws axes only.
drawChartLogit({});
drawChartWeibull(null);

// The Spearman–Kärber chart reads the form: three rows at one concentration, a record of nulls.
await ui.set('concentrations', '2\n2\n2');
await ui.set('total-organisms', '20\n20\n20');
await ui.set('dead-organisms', '0\n10\n20');
drawChartSpearmanKarber({ lc50: null, lower: null, upper: null, n: 3, additional_values: nullBlocks });
if (legendTexts().length !== 5) fail('Spearman–Kärber: band item without limits');
if (rgba(300, 200)[0] < 200) fail('Spearman–Kärber: no point at 50 % in the middle');

// The real analyses of that form complete their display; the chart never reports a failure.
for (const method of ['Probit', 'Logit', 'Weibull']) {
  await ui.set('method', method);
  document.getElementById('results-content').innerHTML = '';
  document.getElementById('error-container').innerHTML = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => !document.getElementById('calculate-btn').disabled
    && (document.getElementById('results-content').textContent !== '' || document.getElementById('error-container').textContent !== ''), 15000);
  const error = document.getElementById('error-container').textContent;
  if (error !== '') fail(method + ' on one concentration: ' + error);
}

// The dashed line marks the tick within the tolerance of the 50 % level, and only such a tick.
// No fitted line is drawn here, so every blue pixel in the plot belongs to the dashed line.
const referenceCases = [
  // [chart, points key, value key, lowest and highest value, row of the dashed line or null]
  ['probit', 'probit_data', 'probit_value', [3.2, 6.8], 200],
  ['probit', 'probit_data', 'probit_value', [2.9, 7.5], null],
  ['logit', 'logit_data', 'logit_value', [-3, 3], 200],
  ['weibull', 'weibull_data', 'weibull_value', [-1.5, 1.5], null],
  ['weibull', 'weibull_data', 'weibull_value', [-1.5, 2.7330258411633], 200],
];
const drawOf = { probit: drawChart, logit: drawChartLogit, weibull: drawChartWeibull };
for (const [kind, pointsKey, valueKey, values, row] of referenceCases) {
  drawOf[kind](regressionRecord(pointsKey, valueKey, [1, 10], values, []));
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
  if (chartConcentrationLabel(c) !== label) fail('tick label of ' + c + ' is ' + chartConcentrationLabel(c));
}

// A unit typed as markup shows as the characters typed; nothing of it runs.
await ui.set('unit', 'custom');
await ui.set('custom-unit', '<img src=x onerror="window.unitMarkupRan=1">');
drawChart(regressionRecord('probit_data', 'probit_value', [1, 10], [4, 6], []));
await new Promise((resolve) => setTimeout(resolve, 300));
if (document.querySelector('#chart-legend img')) fail('the unit became an element');
if (!legendTexts()[2].endsWith('<img src=x onerror="window.unitMarkupRan=1">')) fail('unit text ' + legendTexts()[2]);
if (window.unitMarkupRan) fail('the unit text ran as script');
return 'ok';

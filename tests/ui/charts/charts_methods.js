// Every method draws its chart from the real analysis of a worked example: a white canvas, the
// method's legend, and the LC50, EC10 and EC90 markers where the result puts them; the Weibull
// markers lie on the fitted line. A snapshot of each chart is written for a person to look at.
const { mortalityGeometry, regressionGeometry } = await ui.module('page/charts.js');
const { collectData } = await ui.module('page/data.js');
const { formatFixed } = await ui.module('page/format.js');
const { methodFor } = await ui.module('page/methods.js');
const canvas = document.getElementById('chart');
const ctx = canvas.getContext('2d');
const rgba = (x, y) => Array.from(ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data);
const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const close = (a, b) => b.every((v, i) => Math.abs(a[i] - v) <= 30);
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };

async function calculate(method) {
  await ui.set('method', method);
  document.getElementById('results-content').innerHTML = '';
  document.getElementById('error-container').innerHTML = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => !document.getElementById('calculate-btn').disabled
    && (text('results-content') !== '' || text('error-container') !== ''));
  if (text('error-container') !== '') fail(method + ': ' + text('error-container'));
}

// The fitted line's height at x, read off the drawn polyline.
function lineHeightAt(line, x) {
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1];
    const b = line[i];
    if (a.x <= x && x <= b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  return NaN;
}

// Doses in a geometric series, as the Spearman–Kärber method requires.
await ui.set('concentrations', '1\n2\n4\n8\n16');
await ui.set('total-organisms', '10\n10\n10\n10\n10');
await ui.set('dead-organisms', '0\n2\n5\n8\n10');
const methods = [
  { method: 'Probit', kind: 'probit', title: 'Probit' },
  { method: 'Logit', kind: 'logit', title: 'Logit' },
  { method: 'Weibull', kind: 'weibull', title: 'Weibull' },
  { method: 'Spearman–Kärber', kind: null, title: 'Spearman-Karber' },
];
const report = {};
for (const m of methods) {
  await calculate(m.method);
  const method = methodFor(m.method);
  const result = await window.vexamor.invoke(method.command, { data: collectData() });
  const levels = method.levels(result);
  const geometry = m.kind ? regressionGeometry(m.kind, result, levels) : mortalityGeometry(result, levels);

  const corner = rgba(3, 3);
  if (corner.join() !== '255,255,255,255') fail(m.method + ': canvas corner is ' + corner);

  const legendTexts = Array.from(document.querySelectorAll('#chart-legend .legend-item')).map((e) => e.textContent);
  const lc50Text = 'LC₅₀/EC₅₀ = ' + formatFixed(result.lc50, 3) + ' mg/L';
  if (!legendTexts.includes(lc50Text)) fail(m.method + ': legend ' + JSON.stringify(legendTexts));
  const expectedItems = m.kind ? 5 : 6;  // the Spearman–Kärber legend adds its confidence band
  if (legendTexts.length !== expectedItems) fail(m.method + ': ' + legendTexts.length + ' legend items');

  // Spearman–Kärber fits no curve: it has no EC10 or EC90 to mark, and its legend says so.
  if (!m.kind) {
    for (const key of ['ec10', 'ec90']) {
      const marker = geometry.markers[key];
      if (Number.isFinite(marker.x)) fail(m.method + ': ' + key + ' placed without an estimate');
    }
    if (!legendTexts.includes('EC₁₀ (procjena) = \u2014 mg/L')) fail(m.method + ': EC10 legend ' + JSON.stringify(legendTexts));
  }
  const marked = m.kind ? [['lc50', '#28a745'], ['ec10', '#ffc107'], ['ec90', '#fd7e14']] : [['lc50', '#28a745']];
  for (const [key, colour] of marked) {
    const marker = geometry.markers[key];
    if (!Number.isFinite(marker.x) || !Number.isFinite(marker.y)) fail(m.method + ': ' + key + ' not placed');
    const seen = rgba(marker.x, marker.y);
    if (!close(seen, rgb(colour))) fail(m.method + ': ' + key + ' marker pixel ' + seen);
    if (m.kind === 'weibull') {
      const onLine = lineHeightAt(geometry.line, marker.x);
      if (!(Math.abs(onLine - marker.y) < 1)) fail('Weibull ' + key + ' at y ' + marker.y + ', line at ' + onLine);
    }
  }
  document.querySelector('.chart-container').scrollIntoView();
  await ui.snapshot('main', 'charts_' + m.title + '.png');
  report[m.method] = legendTexts;
}
return report;

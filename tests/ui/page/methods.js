// The untouched form calculates by probit, logit and Weibull; Spearman–Kärber, which needs doses
// in geometric progression, gets its own worked example. Every value shown is the native answer
// for the data, the sections and interpretation lines follow the record, the data table shows the
// five groups, and exactly one interpretation block stays under the chart.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
// The screen is Croatian: the record's numbers as it writes them, with the decimal comma.
const fix = (v, n) => (v === null || v === undefined ? 'N/A' : ui.croatianNumbers(v.toFixed(n)));
const withUnit = (v) => (v === null || v === undefined ? 'N/A' : fix(v, 4) + ' mg/L');

// The worked example as the form shows it on a first start, and its table.
const example = {
  concentrations: [0.1, 0.5, 1, 5, 10],
  total_organisms: [20, 20, 20, 20, 20],
  dead_organisms: [0, 2, 5, 15, 20],
};
const exampleRows = [
  ['0.100', '20', '0', '0.0', '100.0'], ['0.500', '20', '2', '10.0', '90.0'],
  ['1.000', '20', '5', '25.0', '75.0'], ['5.000', '20', '15', '75.0', '25.0'],
  ['10.000', '20', '20', '100.0', '0.0'], ['UKUPNO/PROSJEK', '100', '42', '42.0', '58.0'],
];
// Doses doubling from 1 to 16, ten organisms each.
const geometric = {
  concentrations: [1, 2, 4, 8, 16],
  total_organisms: [10, 10, 10, 10, 10],
  dead_organisms: [0, 2, 5, 8, 10],
};
const geometricRows = [
  ['1.000', '10', '0', '0.0', '100.0'], ['2.000', '10', '2', '20.0', '80.0'],
  ['4.000', '10', '5', '50.0', '50.0'], ['8.000', '10', '8', '80.0', '20.0'],
  ['16.000', '10', '10', '100.0', '0.0'], ['UKUPNO/PROSJEK', '50', '25', '50.0', '50.0'],
];

function sectionLines(heading) {
  const section = Array.from(document.querySelectorAll('#results-content .result-section'))
    .find((s) => s.querySelector('h3').textContent === heading);
  if (!section) return null;
  const lines = {};
  for (const item of section.querySelectorAll('.result-item')) {
    lines[item.querySelector('.result-label').textContent] = item.querySelector('.result-value').textContent;
  }
  return lines;
}

function expectLines(method, heading, expected) {
  const shown = sectionLines(heading);
  if (!shown) fail(method + ': no section ' + heading);
  for (const [label, value] of Object.entries(expected)) {
    if (shown[label] !== value) fail(method + ' / ' + label + ': shown ' + shown[label] + ', expected ' + value);
  }
}

// Records every state of the button, so the busy state is seen however fast the command is.
function watchButton() {
  const button = byId('calculate-btn');
  const states = [];
  const observer = new MutationObserver(() => states.push([button.disabled, button.textContent]));
  observer.observe(button, { childList: true, subtree: true, characterData: true, attributes: true });
  return { states, stop: () => observer.disconnect() };
}

const methods = [
  { method: 'Probit', command: 'calculate_lc50', title: 'Probit regresijska analiza', regression: true },
  { method: 'Logit', command: 'calculate_logit', title: 'Logit regresijska analiza', regression: true },
  { method: 'Weibull', command: 'calculate_weibull', title: 'Weibull regresijska analiza', regression: true },
  { method: 'Spearman–Kärber', command: 'calculate_spearman_karber', title: 'Spearman–Kärber analiza', regression: false,
    data: geometric, rows: geometricRows },
];

if (byId('results-container').offsetParent !== null) fail('results area shown before any calculation');
if (byId('chart-title').textContent !== 'Regresijska analiza') fail('chart title before a result');

const summary = [];
for (const m of methods) {
  const data = m.data || example;
  if (m.data) {
    await ui.set('concentrations', m.data.concentrations.join('\n'));
    await ui.set('total-organisms', m.data.total_organisms.join('\n'));
    await ui.set('dead-organisms', m.data.dead_organisms.join('\n'));
  }
  await ui.set('method', m.method);
  byId('chart-title').textContent = '';
  const watch = watchButton();
  await ui.click('calculate-btn');
  await ui.waitFor(() => !byId('calculate-btn').disabled &&
    (byId('chart-title').textContent === m.title || byId('error-container').textContent !== ''));
  watch.stop();
  if (byId('error-container').textContent !== '') fail(m.method + ': ' + byId('error-container').textContent);
  if (!watch.states.some(([disabled, label]) => disabled && label === 'Računam...')) {
    fail(m.method + ': the button never showed the busy state: ' + JSON.stringify(watch.states));
  }
  if (byId('calculate-btn').innerHTML !== 'LC<sub>50</sub>/EC<sub>50</sub>') fail(m.method + ': label not restored');

  const result = await window.vexamor.invoke(m.command, { data: data });
  const extra = result.additional_values;
  expectLines(m.method, 'Osnovni rezultati', {
    'Metoda:': m.method,
    'LC50/EC50:': m.regression ? withUnit(result.lc50)
      : withUnit(result.lc50) + ' (95 % CI ' + fix(result.lower, 4) + '–' + fix(result.upper, 4) + ')',
    [m.regression ? 'EC10:' : 'EC10 (procjena):']: withUnit(extra.ec10),
    [m.regression ? 'EC90:' : 'EC90 (procjena):']: withUnit(extra.ec90),
    'LOEC:': withUnit(extra.loec),
    'NOEC:': withUnit(extra.noec),
    'MATC:': withUnit(extra.matc),
  });
  if (m.regression) {
    expectLines(m.method, 'Statistički parametri', {
      'Nagib (slope):': fix(result.slope, 4),
      'Odsječak (intercept):': fix(result.intercept, 4),
      'R² koeficijent determinacije:': fix(result.r_squared, 4),
    });
  } else {
    expectLines(m.method, 'Osnovni rezultati', {
      'Donja granica (95 % CI):': withUnit(result.lower),
      'Gornja granica (95 % CI):': withUnit(result.upper),
      'Broj podataka:': '5',
    });
    expectLines(m.method, 'Statistički parametri',
      { 'Nagib (slope):': 'N/A', 'Odsječak (intercept):': 'N/A', 'R² koeficijent determinacije:': 'N/A' });
  }
  // The benchmark limits come from a bootstrap and differ between calls; the point value does not.
  const bmc10 = extra.benchmark_doses.bmc10;
  if ((sectionLines('Benchmark koncentracije (BMC)') !== null) !== (bmc10 !== null && bmc10 !== 0)) fail(m.method + ': BMD section');
  if (bmc10) expectLines(m.method, 'Benchmark koncentracije (BMC)', { 'BMC10:': withUnit(bmc10) });
  const pod = extra.risk_assessment.pod;
  if ((sectionLines('Procjena rizika') !== null) !== (pod !== null && pod !== 0)) fail(m.method + ': risk section');

  const wrappers = document.querySelectorAll('#chart-extras-wrapper');
  if (wrappers.length !== 1) fail(m.method + ': ' + wrappers.length + ' interpretation blocks');
  if (wrappers[0].parentElement !== document.querySelector('.chart-container')) fail('block outside the chart block');
  const lines = Array.from(wrappers[0].querySelectorAll('.interpretation-section p')).map((p) => p.textContent);
  if (lines[0] !== '• LC50/EC50 = ' + withUnit(result.lc50) + ' (srednja letalna/efektivna koncentracija)') {
    fail(m.method + ': first interpretation line ' + lines[0]);
  }
  if (lines.some((l) => l.startsWith('• R²')) !== m.regression) fail(m.method + ': R² line');
  if (!lines[lines.length - 1].startsWith('• Provjere: koncentracija 5 (najmanje 5: da); djelomičnih odgovora ')) {
    fail(m.method + ': checks line ' + lines[lines.length - 1]);
  }
  if (lines.some((l) => /zadovoljava|OECD/.test(l))) fail(m.method + ': a line claims compliance');

  const rows = Array.from(wrappers[0].querySelectorAll('.table-section tbody tr'))
    .map((tr) => Array.from(tr.children).map((td) => td.textContent));
  const expectedRows = (m.rows || exampleRows).map((row) => row.map(ui.croatianNumbers));
  if (JSON.stringify(rows) !== JSON.stringify(expectedRows)) fail(m.method + ': table ' + JSON.stringify(rows));

  byId('results-container').scrollIntoView();
  await ui.sleep(300);
  await ui.snapshot('main', 'page-' + m.command + '-1200.png');
  summary.push(m.method + ' ' + withUnit(result.lc50));
}
window.scrollTo(0, 0);
await ui.sleep(200);
await ui.snapshot('main', 'page-form-1200.png');
return summary;

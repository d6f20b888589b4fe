// The maximum-likelihood methods and the trimmed Spearman–Kärber end to end on screen, from a
// form with a control row and decimal commas: the arguments the page sends, the values with their
// 95 % limits, the goodness of fit, the control's verdict, the NOEC/LOEC test with its p-values,
// the trim, and the chart.
const { replaceNativeBridge } = await ui.module('page/native.js');
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
// The screen is Croatian: the record's numbers as it writes them, with the decimal comma.
const hr = ui.croatianNumbers;
const fix = (v, n) => (v === null || v === undefined ? 'N/A' : hr(v.toFixed(n)));
const withCi = (v, lo, hi) => fix(v, 4) + ' mg/L' + (lo === undefined ? '' :
  ' (95 % CI ' + (lo === null || hi === null ? 'N/A' : fix(lo, 4) + '–' + fix(hi, 4)) + ')');
const { check, problems } = ui.checks();

function sectionLines(heading) {
  const section = Array.from(document.querySelectorAll('#results-content .result-section'))
    .find((s) => s.querySelector('h3').textContent === heading);
  if (!section) return null;
  const lines = {};
  for (const item of section.querySelectorAll('.result-item')) {
    lines[item.querySelector('.result-label').textContent] =
      [item.querySelector('.result-value').textContent, item.getAttribute('title')];
  }
  lines.notes = Array.from(section.querySelectorAll('.result-note')).map((p) => p.textContent);
  return lines;
}

// Two control rows (pooled to 20 with 2 dead) and decimal commas in the concentrations.
await ui.set('concentrations', '0\n1,0\n2\n4,0\n0\n8\n16');
await ui.set('total-organisms', '10\n20\n20\n20\n10\n20\n20');
await ui.set('dead-organisms', '1\n3\n5\n10\n1\n16\n20');
const expectedArgs = {
  data: { concentrations: [1, 2, 4, 8, 16], total_organisms: [20, 20, 20, 20, 20], dead_organisms: [3, 5, 10, 16, 20] },
  control: { total: 20, dead: 2 },
  control_limit: 0.1,
};

const realBridge = window.vexamor;
const sent = [];
replaceNativeBridge({
  invoke: (command, args) => {
    if (command.startsWith('calculate')) sent.push([command, args]);
    return realBridge.invoke(command, args);
  },
});

const methods = [
  { method: 'Probit (najveća vjerodostojnost)', command: 'calculate_probit_ml', kind: 'probit',
    title: 'Probit analiza (najveća vjerodostojnost)' },
  { method: 'Logit (najveća vjerodostojnost)', command: 'calculate_logit_ml', kind: 'logit',
    title: 'Logit analiza (najveća vjerodostojnost)' },
  { method: 'Weibull (najveća vjerodostojnost)', command: 'calculate_weibull_ml', kind: 'weibull',
    title: 'Weibull analiza (najveća vjerodostojnost)' },
  { method: 'Obrezani Spearman–Kärber', command: 'calculate_trimmed_spearman_karber', kind: 'mortality',
    title: 'Obrezani Spearman–Kärber analiza' },
];
const listed = Array.from(byId('method').options).map((o) => o.value);
check('method list', listed, ['Probit', 'Logit', 'Weibull', 'Spearman–Kärber'].concat(methods.map((m) => m.method)));

const summary = [];
for (const m of methods) {
  sent.length = 0;
  await ui.set('method', m.method);
  byId('chart-title').textContent = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => !byId('calculate-btn').disabled &&
    (byId('chart-title').textContent === m.title || byId('error-container').textContent !== ''));
  if (byId('error-container').textContent !== '') fail(m.method + ': ' + byId('error-container').textContent);
  check(m.method + ' sent', sent, [[m.command, expectedArgs]]);

  const r = await realBridge.invoke(m.command, expectedArgs);
  const extra = r.additional_values;
  const basic = sectionLines('Osnovni rezultati');
  check(m.method + ' LC50', basic['LC50/EC50:'][0], withCi(r.lc50, r.lower, r.upper));
  const ml = m.kind !== 'mortality';
  if (ml) {
    check(m.method + ' EC10', basic['EC10:'][0].replace(' (ekstrapolirano)', ''),
      withCi(extra.ec10, r.confidence_limits.ec10.lower, r.confidence_limits.ec10.upper));
    check(m.method + ' EC90 mark', basic['EC90:'][0].endsWith(' (ekstrapolirano)'), r.extrapolated.ec90);
    const fit = sectionLines('Prilagodba modela');
    if (!fit) fail(m.method + ': no goodness of fit');
    check(m.method + ' chi2', fit['χ² (Pearson):'][0], fix(r.goodness_of_fit.chi_square, 4));
    check(m.method + ' df', fit['Stupnjevi slobode (df):'][0], String(r.goodness_of_fit.df));
    check(m.method + ' p', fit['p:'][0], fix(r.goodness_of_fit.p_value, 4));
    check(m.method + ' heterogeneity note', fit.notes.some((n) => n.includes('proširene')), r.goodness_of_fit.heterogeneity);
    check(m.method + ' R2', sectionLines('Statistički parametri')['R² koeficijent determinacije:'][0], 'N/A');
  } else {
    check('trimmed EC10 N/A with its reason', basic['EC10 (procjena):'],
      ['N/A', 'Ova metoda ne procjenjuje ovu vrijednost (nema prilagođene krivulje)']);
    check('trim', basic['Obrezivanje (trim):'][0], fix(r.trim * 100, 2) + ' %');
  }
  const control = sectionLines('Kontrolna skupina');
  if (!control) fail(m.method + ': no control section');
  check(m.method + ' control', [control['Kontrola:'][0], control['Granica valjanosti:'][0], control['Valjanost testa:'][0]],
    [hr('2 od 20 uginulo (10.0 %)'), '10 %', 'test valjan']);
  const tests = sectionLines('NOEC/LOEC');
  check(m.method + ' test name', tests['Test:'][0], 'Cochran–Armitageov test trenda, postupno od najviše koncentracije');
  check(m.method + ' p-values', extra.noec_loec_test.comparisons.map((c) => tests['p (' + fix(c.concentration, 4) + ' mg/L):'][0]
    .startsWith(c.p_value < 0.0001 ? hr('<0.0001') : fix(c.p_value, 4))), [true, true, true, true, true]);

  const lines = Array.from(document.querySelectorAll('#chart-extras-wrapper .interpretation-section p')).map((p) => p.textContent);
  if (!lines.some((l) => l.startsWith(hr('• Test je valjan: smrtnost u kontroli 10.0 %')))) fail(m.method + ': control line');
  if (ml && !lines.some((l) => l.startsWith('• Prilagodba modela'))) fail(m.method + ': fit line');
  if (!lines[lines.length - 1].startsWith('• Provjere: koncentracija 5 (najmanje 5: da)')) fail(m.method + ': checks');
  const rows = Array.from(document.querySelectorAll('#chart-extras-wrapper tbody tr')).map((tr) => tr.children[0].textContent);
  check(m.method + ' table', rows, ['0 (kontrola)', '1.000', '2.000', '4.000', '8.000', '16.000', 'UKUPNO/PROSJEK'].map(hr));

  // The chart: drawn natively and shown as a picture (its content is tested with the model).
  await ui.waitFor(() => document.querySelector('#chart img[src^="data:image/svg+xml"]'));
  byId('results-container').scrollIntoView();
  await ui.sleep(300);
  await ui.snapshot('main', 'page-' + m.command + '.png');
  summary.push(m.method + ' ' + fix(r.lc50, 4));
}

// A control above the limit makes the test invalid, and 20 % from the form is sent and shown.
await ui.set('dead-organisms', '1\n3\n5\n10\n2\n16\n20');
await ui.set('method', 'Probit (najveća vjerodostojnost)');
await ui.click('calculate-btn');
await ui.waitFor(() => !byId('calculate-btn').disabled && sectionLines('Kontrolna skupina') &&
  sectionLines('Kontrolna skupina')['Kontrola:'][0] === hr('3 od 20 uginulo (15.0 %)'));
check('invalid control', sectionLines('Kontrolna skupina')['Valjanost testa:'][0], 'test nije valjan');
await ui.set('control-limit', '0.2');
await ui.click('calculate-btn');
await ui.waitFor(() => !byId('calculate-btn').disabled && sectionLines('Kontrolna skupina')['Granica valjanosti:'][0] === '20 %');
check('valid at 20 %', sectionLines('Kontrolna skupina')['Valjanost testa:'][0], 'test valjan');
check('limit sent', sent[sent.length - 1][1].control_limit, 0.2);

replaceNativeBridge(undefined);
if (problems.length) fail(problems.length + ' problems:\n' + problems.join('\n'));
return summary;

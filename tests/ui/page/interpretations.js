// The result display through the real present_result command: the sections that depend on the
// record, the hover texts, the remarks, the interpretations and the data table's colours. The
// grades themselves are held at their thresholds by the native tests.
const { methodFor } = await ui.module('page/methods.js');
const { displayResult } = await ui.module('page/results.js');
const PROBIT = methodFor('Probit');
const fail = (message) => { throw new Error(message); };
const problems = [];
const check = (what, actual, expected) => {
  if (Array.isArray(actual)) { actual = JSON.stringify(actual); expected = JSON.stringify(expected); }
  if (actual !== expected) problems.push(what + ': got ' + JSON.stringify(actual) + ', expected ' + JSON.stringify(expected));
};
// Numbers typed with the point, compared with the Croatian screen, which writes the decimal comma.
const shownAs = (e) => (typeof e === 'string' ? ui.croatianNumbers(e) : Array.isArray(e) ? e.map(shownAs) : e);
const checkShown = (what, actual, expected) => check(what, actual, shownAs(expected));
const args = (data) => ({ data });
const DEFAULT = args({ concentrations: [0.1, 0.5, 1, 5, 10], total_organisms: [20, 20, 20, 20, 20], dead_organisms: [0, 2, 5, 15, 20] });

const blocks = (benchmark, risk) => ({
  benchmark_doses: Object.assign({ bmc10: 0.5, bmcl10: 0.4, bmcu10: 0.6, bmc20: 0.7, bmcl20: 0.6, bmcu20: 0.8 }, benchmark),
  risk_assessment: Object.assign({ pod: 0.4, pnec_aquatic: 0.0004, pnec_terrestrial: 0.0004, pnec_sediment: 0.04 }, risk),
});
const headings = () => Array.from(document.querySelectorAll('#results-content h3')).map((h) => h.textContent);
const value = (label) => {
  const item = Array.from(document.querySelectorAll('#results-content .result-item'))
    .find((i) => i.querySelector('.result-label').textContent === label);
  return item ? item.querySelector('.result-value').textContent : undefined;
};
const interpretation = () => Array.from(document.querySelectorAll('#chart-extras-wrapper .interpretation-section p')).map((p) => p.textContent);
const probit = (extra) => ({
  lc50: 1.5, slope: 0, intercept: -0.25, r_squared: 0.91,
  probit_data: [{ concentration: 0.1, probit_value: 3 }, { concentration: 10, probit_value: 7 }],
  regression_line: [[0.1, 3], [10, 7]], levels: { lc50: 5, ec10: 3.72, ec90: 6.28 },
  additional_values: Object.assign({ ec10: 0.5, ec90: 4, loec: 1, noec: 0.5, matc: 0.7071 }, blocks(), extra),
});

await displayResult(PROBIT, probit(blocks({ bmc10: 0 }, { pod: 0 })), DEFAULT);
check('zero bmc10 and pod hide their sections', JSON.stringify(headings()),
  JSON.stringify(['Osnovni rezultati', 'NOEC/LOEC', 'Statistički parametri']));
check('without a control the NOEC/LOEC block names the rule', value('Test:'),
  'Pravilo bez kontrole: učinak je smrtnost za više od 10 postotnih bodova iznad najniže koncentracije');
checkShown('a zero slope is still a number', value('Nagib (slope):'), '0.0000');
await displayResult(PROBIT, probit({}), DEFAULT);
checkShown('risk decimals', value('PNEC akvatički (AF=1000):'), '0.000400 mg/L');
checkShown('sediment decimals', value('PNEC sediment (AF=10):'), '0.0400 mg/L');

await displayResult(PROBIT, probit({ loec: null, matc: null }), DEFAULT);
check('probit hover only on the method', JSON.stringify(Array.from(document.querySelectorAll('#results-content .result-item[title]')).map((i) => i.title)),
  JSON.stringify(['Metoda izračuna']));
check('null LOEC', value('LOEC:'), 'N/A');
check('null MATC', value('MATC:'), 'N/A');
check('no LOEC/NOEC line without LOEC', interpretation().some((l) => l.includes('LOEC/NOEC')), false);
check('EC line with both positive', interpretation().includes(ui.croatianNumbers('• Omjer EC₉₀/EC₁₀ = 8.0') + ' - Strma krivulja doza-odgovor (uski raspon djelovanja)'), true);

await displayResult(methodFor('Spearman–Kärber'), { lc50: 1.8, lower: 1.2, upper: 2.7, n: 4, additional_values: probit({}).additional_values }, DEFAULT);
checkShown('Spearman–Kärber lines', JSON.stringify(['Donja granica (95 % CI):', 'Gornja granica (95 % CI):', 'Broj podataka:', 'Nagib (slope):', 'R² koeficijent determinacije:'].map(value)),
  JSON.stringify(['1.2000 mg/L', '2.7000 mg/L', '4', 'N/A', 'N/A']));
const hover = (label) => Array.from(document.querySelectorAll('#results-content .result-item'))
  .find((i) => i.querySelector('.result-label').textContent === label).title;
check('Spearman–Kärber hover texts', JSON.stringify(['Metoda:', 'LC50/EC50:', 'EC10 (procjena):', 'MATC:'].map(hover)),
  JSON.stringify(['Metoda izračuna', 'LC50 ili EC50 vrijednost', 'Procjena koncentracije za 10% učinak', 'Maksimalna prihvatljiva koncentracija toksikanta']));
check('Spearman–Kärber has no R² line', interpretation().some((l) => l.startsWith('• R²')), false);
// A maximum-likelihood record without limits (g ≥ 1), a heterogeneous fit and an extrapolated EC10.
const ml = Object.assign(probit({}), {
  lower: null, upper: null, r_squared: null,
  confidence_limits: { level: 0.95, critical_value: 2.2, ec10: { lower: null, upper: null }, ec90: { lower: 3, upper: 9 } },
  goodness_of_fit: { chi_square: 12.5, df: 3, p_value: 0.00585, deviance: 12.1, heterogeneity: true },
  g: 1.3, limits_exist: false, limits_wide: true, iterations: 6,
  extrapolated: { lc50: false, ec10: true, ec90: false }, natural_mortality: null, control: null,
});
await displayResult(methodFor('Probit (najveća vjerodostojnost)'), ml, DEFAULT);
checkShown('ML LC50 without limits', value('LC50/EC50:'), '1.5000 mg/L (95 % CI N/A)');
check('ML LC50 hover gives g', hover('LC50/EC50:'), 'Granice pouzdanosti ne postoje: g ≥ 1 (nagib nije značajno različit od nule)');
checkShown('ML EC10 extrapolated', [value('EC10:'), hover('EC10:').includes('Ekstrapolirano')],
  ['0.5000 mg/L (95 % CI N/A) (ekstrapolirano)', true]);
checkShown('ML EC90 limits', value('EC90:'), '4.0000 mg/L (95 % CI 3.0000–9.0000)');
checkShown('ML fit lines', [value('χ² (Pearson):'), value('Stupnjevi slobode (df):'), value('p:')], ['12.5000', '3', '0.0059']);
const notes = Array.from(document.querySelectorAll('#results-content .result-note')).map((p) => p.textContent);
check('heterogeneity and g notes', [notes.some((n) => n.includes('heterogeni')), notes.some((n) => n.startsWith('⚠ g ≥ 1'))], [true, true]);
check('ML interpretation has the fit and no R² line', [interpretation().some((l) => l.startsWith('• Prilagodba modela nije dobra')),
  interpretation().some((l) => l.startsWith('• R²'))], [true, false]);
await displayResult(methodFor('Probit (najveća vjerodostojnost)'), Object.assign(ml, { g: 0.5, limits_exist: true, lower: 1, upper: 2.5 }), DEFAULT);
check('g above 0.4 warns', Array.from(document.querySelectorAll('#results-content .result-note')).some((p) => p.textContent.startsWith(ui.croatianNumbers('⚠ g > 0.4'))), true);
checkShown('ML LC50 with limits', value('LC50/EC50:'), '1.5000 mg/L (95 % CI 1.0000–2.5000)');


// The data table: colours at the 50 % edge, all dead, the summary row and the empty case.
const tableRows = () => Array.from(document.querySelectorAll('#chart-extras-wrapper tbody tr')).map((tr) =>
  Array.from(tr.children).map((td) => td.textContent + (td.style.color ? ' ' + td.style.color : '')));
const green = 'rgb(40, 167, 69)';
const red = 'rgb(220, 53, 69)';
await displayResult(PROBIT, probit({}), args({ concentrations: [2, 4], total_organisms: [20, 20], dead_organisms: [10, 20] }));
checkShown('half dead and all dead', tableRows(), [['2.000', '20', '10', '50.0 ' + green, '50.0 ' + green],
  ['4.000', '20', '20', '100.0 ' + red, '0.0 ' + red], ['UKUPNO/PROSJEK', '40', '30', '75.0', '25.0']]);
await displayResult(PROBIT, probit({}), { data: { concentrations: [2, 4], total_organisms: [20, 20], dead_organisms: [1, 2] },
  control: { total: 10, dead: 1 } });
checkShown('the control row comes first', tableRows()[0], ['0 (kontrola)', '10', '1', '10.0', '90.0']);
await displayResult(PROBIT, probit({}), args({ concentrations: [], total_organisms: [], dead_organisms: [] }));
check('no concentrations', document.querySelector('#chart-extras-wrapper .table-section').textContent, 'Nema podataka za prikaz tablice');

// A test whose control died beyond its limit is marked above the results.
await displayResult(methodFor('Probit (najveća vjerodostojnost)'), Object.assign(probit({}), {
  control: { total: 20, dead: 3, mortality: 0.15, limit: 0.1, valid: false },
  warnings: [{ code: 'control_invalid', text: 'Smrtnost u kontroli veća je od dopuštene granice.' }] }), DEFAULT);
checkShown('validity banner', document.querySelector('#results-content .validity-banner').textContent,
  'Test nije valjan: smrtnost u kontroli 15.0 % prelazi granicu od 10 % - rezultati se ne smiju koristiti bez ponavljanja testa');
check('warnings shown', document.querySelector('#results-content .result-warnings').textContent,
  '⚠ Smrtnost u kontroli veća je od dopuštene granice.');

check('one block after several displays', document.querySelectorAll('#chart-extras-wrapper').length, 1);

if (problems.length) fail(problems.length + ' problems:\n' + problems.join('\n'));
return 'ok';

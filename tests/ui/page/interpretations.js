// The page's number format, its four interpretation texts at and around their thresholds, the
// data table's colours, and the displays' handling of sections that depend on the record.
const { formatFixed } = await ui.module('page/format.js');
const { createResultsTable, getEC90EC10Interpretation, getLOECNOECInterpretation, getR2Interpretation, getChecksInterpretation,
  getFitInterpretation, getControlInterpretation, getLimitsInterpretation } =
  await ui.module('page/interpret.js');
const { methodFor } = await ui.module('page/methods.js');
const { displayResult } = await ui.module('page/results.js');
const PROBIT = methodFor('Probit');
const fail = (message) => { throw new Error(message); };
const problems = [];
const check = (what, actual, expected) => {
  if (Array.isArray(actual)) { actual = JSON.stringify(actual); expected = JSON.stringify(expected); }
  if (actual !== expected) problems.push(what + ': got ' + JSON.stringify(actual) + ', expected ' + JSON.stringify(expected));
};

// Fixed to N decimals: ties judged on the stored double go away from zero.
for (const [value, decimals, expected] of [
  [2.5, 1, '2.5'], [0.125, 2, '0.13'], [-0.125, 2, '-0.13'], [2.5, 0, '3'], [-2.5, 0, '-3'],
  [1.005, 2, '1.00'],            // stored as 1.00499999999999989...
  [0.000155, 6, '0.000155'], [1e21, 2, '1000000000000000000000.00'], [12, 4, '12.0000'],
  [null, 4, 'N/A'], [undefined, 4, 'N/A'], [NaN, 4, 'N/A'], [Infinity, 1, 'N/A'],
]) check('formatFixed(' + value + ', ' + decimals + ')', formatFixed(value, decimals), expected);

const R2 = (v, text) => 'R² = ' + v + ' - ' + text;
for (const [r2, expected] of [
  [0.95, R2('0.9500', 'Izvrsno prilagođavanje modela (>0.95)')],
  [0.9499999, R2('0.9500', 'Vrlo dobro prilagođavanje modela (0.90-0.95)')],
  [0.9, R2('0.9000', 'Vrlo dobro prilagođavanje modela (0.90-0.95)')],
  [0.85, R2('0.8500', 'Dobro prilagođavanje modela (0.80-0.90)')],
  [0.7, R2('0.7000', 'Prihvatljivo prilagođavanje modela (0.70-0.80)')],
  [0, R2('0.0000', 'Slabo prilagođavanje modela (<0.70) - razmotrite drugu metodu')],
  [-0.01, 'R² vrijednost je neispravna'],
  [null, 'R² vrijednost nije dostupna'], [undefined, 'R² vrijednost nije dostupna'], [NaN, 'R² vrijednost nije dostupna'],
]) check('R² ' + r2, getR2Interpretation(r2), expected);

const EC = (v, text) => 'Omjer EC₉₀/EC₁₀ = ' + v + ' - ' + text;
for (const [ec90, ec10, expected] of [
  [10, 1, EC('10.0', 'Strma krivulja doza-odgovor (uski raspon djelovanja)')],
  [10.04, 1, EC('10.0', 'Umjereno strma krivulja doza-odgovor')],
  [50, 1, EC('50.0', 'Umjereno strma krivulja doza-odgovor')],
  [50.5, 1, EC('50.5', 'Blaga krivulja doza-odgovor (širok raspon djelovanja)')],
  [1, 2, 'EC₉₀/EC₁₀ omjer nije valjan'],
  [0, 2, 'EC₉₀/EC₁₀ vrijednosti nisu valjane'], [2, -1, 'EC₉₀/EC₁₀ vrijednosti nisu valjane'],
  [null, 2, 'EC₉₀/EC₁₀ podaci nisu dostupni'], [2, undefined, 'EC₉₀/EC₁₀ podaci nisu dostupni'],
  [1e308, 1e-308, 'EC₉₀/EC₁₀ omjer nije valjan'],
]) check('EC ' + ec90 + '/' + ec10, getEC90EC10Interpretation(ec90, ec10), expected);

const LN = (v, text) => 'LOEC/NOEC = ' + v + ' - ' + text + ' interval između sigurne i toksične doze';
for (const [loec, noec, expected] of [
  [2, 1, LN('2.0', 'Uski')], [2.01, 1, LN('2.0', 'Umjeren')], [5, 1, LN('5.0', 'Umjeren')],
  [10, 1, LN('10.0', 'Širok')], [10.5, 1, LN('10.5', 'Vrlo širok')],
  [1, 1, 'LOEC/NOEC odnos nije valjan (LOEC mora biti > NOEC)'],
  [0.5, 1, 'LOEC/NOEC odnos nije valjan (LOEC mora biti > NOEC)'],
  [1, 0, 'LOEC/NOEC vrijednosti nisu valjane'],
  [null, 1, 'LOEC/NOEC podaci nisu dostupni'],
  [1e308, 1e-308, 'LOEC/NOEC omjer nije valjan'],
]) check('LOEC ' + loec + '/' + noec, getLOECNOECInterpretation(loec, noec), expected);

// The checks line states facts and never a regulatory verdict.
const TAIL = '. Ocjenu sukladnosti s propisima donosi stručnjak, ne program.';
for (const [what, checks, expected] of [
  ['least squares', { concentrations: 5, partialResponses: 3, control: null, r2: 0.92 },
    'Provjere: koncentracija 5 (najmanje 5: da); djelomičnih odgovora 3 (najmanje 2: da); R² ≥ 0.90: da'],
  ['few groups, poor r2', { concentrations: 4.9, partialResponses: 1, r2: 0.85 },
    'Provjere: koncentracija 4 (najmanje 5: ne); djelomičnih odgovora 1 (najmanje 2: ne); R² ≥ 0.90: ne'],
  ['maximum likelihood with a control', { concentrations: 5, partialResponses: 4, control: { valid: false },
    fitP: 0.0003, limitsEstimable: true },
  'Provjere: koncentracija 5 (najmanje 5: da); djelomičnih odgovora 4 (najmanje 2: da); kontrola valjana: ne; ' +
    'prilagodba modela p ≥ 0.05: ne; granice pouzdanosti LC₅₀ procjenjive: da'],
  ['no df, no limits', { concentrations: 2, partialResponses: 2, fitP: null, limitsEstimable: false },
    'Provjere: koncentracija 2 (najmanje 5: ne); djelomičnih odgovora 2 (najmanje 2: da); ' +
    'prilagodba modela p ≥ 0.05: nije provjerljivo; granice pouzdanosti LC₅₀ procjenjive: ne'],
]) {
  const line = getChecksInterpretation(checks);
  check('checks ' + what, line, expected + TAIL);
  if (/zadovoljava|OECD|REACH/.test(line)) problems.push('checks line claims compliance: ' + line);
}

for (const [fit, expected] of [
  [{ p_value: 0.819 }, 'Prilagodba modela je prihvatljiva (χ² test, p = 0.8190 ≥ 0.05)'],
  [{ p_value: 0.00001 }, 'Prilagodba modela nije dobra (χ² test, p = <0.0001 < 0.05): podaci odstupaju od modela ' +
    'više nego što slučaj objašnjava, pa su granice pouzdanosti proširene'],
  [{ p_value: null }, 'Prilagodba modela se ne može ocijeniti (nema stupnjeva slobode za χ² test)'],
]) check('fit ' + fit.p_value, getFitInterpretation(fit), expected);

for (const [control, expected] of [
  [{ mortality: 0.1, limit: 0.1, valid: true }, 'Test je valjan: smrtnost u kontroli 10.0 % ne prelazi granicu od 10 %'],
  [{ mortality: 0.15, limit: 0.1, valid: false }, 'Test nije valjan: smrtnost u kontroli 15.0 % prelazi granicu ' +
    'od 10 % - rezultati se ne smiju koristiti bez ponavljanja testa'],
  [null, 'Bez kontrolne skupine: valjanost testa nije provjerena'],
]) check('control ' + JSON.stringify(control), getControlInterpretation(control), expected);

for (const [lower, upper, expected] of [
  [1, 1.9, 'Omjer gornje i donje granice 95 % CI za LC₅₀ = 1.90 - uske granice pouzdanosti, LC₅₀ je precizno procijenjen'],
  [1, 3, 'Omjer gornje i donje granice 95 % CI za LC₅₀ = 3.00 - umjereno široke granice pouzdanosti'],
  [1, 10, 'Omjer gornje i donje granice 95 % CI za LC₅₀ = 10.00 - široke granice pouzdanosti, LC₅₀ je nepouzdano procijenjen'],
  [null, 3, 'Granice pouzdanosti LC₅₀ nisu procjenjive'],
]) check('limits ' + lower + '-' + upper, getLimitsInterpretation(lower, upper), expected);

// The data table: colours at the 50 % edge, all dead, the summary row and the empty case.
function tableRows(data) {
  const holder = document.createElement('div');
  holder.innerHTML = createResultsTable(data, 'mg/L');
  return Array.from(holder.querySelectorAll('tbody tr')).map((tr) => Array.from(tr.children).map((td) =>
    td.textContent + (td.style.color ? ' ' + td.style.color : '')));
}
const green = 'rgb(40, 167, 69)';
const red = 'rgb(220, 53, 69)';
check('half dead', JSON.stringify(tableRows({ concentrations: [2], total_organisms: [20], dead_organisms: [10] })[0]),
  JSON.stringify(['2.000', '20', '10', '50.0 ' + green, '50.0 ' + green]));
check('all dead', JSON.stringify(tableRows({ concentrations: [1, 2], total_organisms: [20, 20], dead_organisms: [20, 20] })),
  JSON.stringify([['1.000', '20', '20', '100.0 ' + red, '0.0 ' + red], ['2.000', '20', '20', '100.0 ' + red, '0.0 ' + red],
    ['UKUPNO/PROSJEK', '40', '40', '100.0', '0.0']]));
check('uneven columns: rows where all three have an entry, sums over all',
  JSON.stringify(tableRows({ concentrations: [1, 2, 3], total_organisms: [10, 10], dead_organisms: [1, 2, 3] })),
  JSON.stringify([['1.000', '10', '1', '10.0 ' + green, '90.0 ' + green], ['2.000', '10', '2', '20.0 ' + green, '80.0 ' + green],
    ['UKUPNO/PROSJEK', '20', '6', '30.0', '70.0']]));
check('no concentrations', createResultsTable({ concentrations: [], total_organisms: [1], dead_organisms: [1] }, 'mg/L'),
  '<p>Nema podataka za prikaz tablice</p>');

// Sections that depend on the record, through the real display functions.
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

displayResult(PROBIT, probit(blocks({ bmc10: 0 }, { pod: 0 })));
check('zero bmc10 and pod hide their sections', JSON.stringify(headings()),
  JSON.stringify(['Osnovni rezultati', 'NOEC/LOEC', 'Statistički parametri']));
check('without a control the NOEC/LOEC block names the rule', value('Test:'),
  'Pravilo bez kontrole: učinak je smrtnost za više od 10 postotnih bodova iznad najniže koncentracije');
check('a zero slope is still a number', value('Nagib (slope):'), '0.0000');
check('risk decimals', (displayResult(PROBIT, probit({})), value('PNEC akvatički (AF=1000):')), '0.000400 mg/L');
check('sediment decimals', value('PNEC sediment (AF=10):'), '0.0400 mg/L');

displayResult(PROBIT, probit({ loec: null, matc: null }));
check('probit hover only on the method', JSON.stringify(Array.from(document.querySelectorAll('#results-content .result-item[title]')).map((i) => i.title)),
  JSON.stringify(['Metoda izračuna']));
check('null LOEC', value('LOEC:'), 'N/A');
check('null MATC', value('MATC:'), 'N/A');
check('no LOEC/NOEC line without LOEC', interpretation().some((l) => l.includes('LOEC/NOEC')), false);
check('EC line with both positive', interpretation().includes('• Omjer EC₉₀/EC₁₀ = 8.0 - Strma krivulja doza-odgovor (uski raspon djelovanja)'), true);

displayResult(methodFor('Spearman–Kärber'), { lc50: 1.8, lower: 1.2, upper: 2.7, n: 4, additional_values: probit({}).additional_values });
check('Spearman–Kärber lines', JSON.stringify(['Donja granica (95% CI):', 'Gornja granica (95% CI):', 'Broj podataka:', 'Nagib (slope):', 'R² koeficijent determinacije:'].map(value)),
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
displayResult(methodFor('Probit (najveća vjerodostojnost)'), ml);
check('ML LC50 without limits', value('LC50/EC50:'), '1.5000 mg/L (95 % CI N/A)');
check('ML LC50 hover gives g', hover('LC50/EC50:'), 'Granice pouzdanosti ne postoje: g ≥ 1 (nagib nije značajno različit od nule)');
check('ML EC10 extrapolated', [value('EC10:'), hover('EC10:').includes('Ekstrapolirano')],
  ['0.5000 mg/L (95 % CI N/A) (ekstrapolirano)', true]);
check('ML EC90 limits', value('EC90:'), '4.0000 mg/L (95 % CI 3.0000–9.0000)');
check('ML fit lines', [value('χ² (Pearson):'), value('Stupnjevi slobode (df):'), value('p:')], ['12.5000', '3', '0.0059']);
const notes = Array.from(document.querySelectorAll('#results-content .result-note')).map((p) => p.textContent);
check('heterogeneity and g notes', [notes.some((n) => n.includes('heterogeni')), notes.some((n) => n.startsWith('⚠ g ≥ 1'))], [true, true]);
check('ML interpretation has the fit and no R² line', [interpretation().some((l) => l.startsWith('• Prilagodba modela nije dobra')),
  interpretation().some((l) => l.startsWith('• R²'))], [true, false]);
displayResult(methodFor('Probit (najveća vjerodostojnost)'), Object.assign(ml, { g: 0.5, limits_exist: true, lower: 1, upper: 2.5 }));
check('g above 0.4 warns', Array.from(document.querySelectorAll('#results-content .result-note')).some((p) => p.textContent.startsWith('⚠ g > 0.4')), true);
check('ML LC50 with limits', value('LC50/EC50:'), '1.5000 mg/L (95 % CI 1.0000–2.5000)');

check('one block after several displays', document.querySelectorAll('#chart-extras-wrapper').length, 1);

if (problems.length) fail(problems.length + ' problems:\n' + problems.join('\n'));
return 'ok';

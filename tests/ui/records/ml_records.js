// A maximum-likelihood probit result (rotenone, Finney) goes to the log with its limits and fit,
// and to the report as the record on the screen.
const { METHODS, fillMethodList } = await ui.module('page/methods.js');
const { replaceNativeBridge, lastAnalysisAnswer } = await ui.module('page/native.js');
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };
const LABEL = 'Probit (najveća vjerodostojnost)';
if (!METHODS.some((m) => m.label === LABEL)) {
  METHODS.push({
    label: LABEL, command: 'calculate_probit_ml', display: 'regression',
    chart: { kind: 'probit', title: 'Probit regresijska analiza' },
    levels: (result) => (result && result.levels) || {},
  });
  fillMethodList();
}

const realBridge = window.vexamor;
let pdfArgs = null;
replaceNativeBridge({
  invoke(command, args) {
    if (command === 'generate_pdf') pdfArgs = JSON.parse(JSON.stringify(args));
    return realBridge.invoke(command, args);
  },
});

async function press(buttonId) {
  document.getElementById('error-container').innerHTML = '';
  document.getElementById('success-container').innerHTML = '';
  await ui.click(buttonId);
  await ui.waitFor(() => !document.getElementById(buttonId).disabled
    && (text('error-container') !== '' || text('success-container') !== ''));
  if (text('error-container') !== '') fail(buttonId + ': ' + text('error-container'));
  return text('success-container');
}

await ui.set('test-substance', 'Rotenon');
await ui.set('method', LABEL);
await ui.set('concentrations', '2.6\n3.8\n5.1\n7.7\n10.2');
await ui.set('total-organisms', '50\n48\n46\n49\n50');
await ui.set('dead-organisms', '6\n16\n24\n42\n44');
const saved = await press('save-btn');
const result = lastAnalysisAnswer().answer;
await press('print-btn');
const close = (a, b) => typeof a === 'number' && Math.abs(a - b) <= 1e-12 * Math.max(1, Math.abs(b));
if (pdfArgs.command !== 'calculate_probit_ml') fail('report command ' + pdfArgs.command);
if (JSON.stringify(pdfArgs.result) !== JSON.stringify(result)) fail('the report is not of the shown record');

// The longest report: the same method with a control group (2 of 20 dead) and its trend test. The
// form has no control field here, so the stand-in bridge adds the control to the analysis.
replaceNativeBridge({
  invoke(command, args) {
    if (command === 'generate_pdf') pdfArgs = JSON.parse(JSON.stringify(args));
    if (command === 'calculate_probit_ml') args = { ...args, control: { total: 20, dead: 2 } };
    return realBridge.invoke(command, args);
  },
});
await ui.set('concentrations', '1\n2\n4\n8\n16');
await ui.set('total-organisms', '20\n20\n20\n20\n20');
await ui.set('dead-organisms', '3\n5\n10\n16\n20');
await press('print-btn');
const withControl = lastAnalysisAnswer().answer;
if (JSON.stringify(pdfArgs.result) !== JSON.stringify(withControl)) fail('the report is not of the record with the control');
if (!pdfArgs.result.control || pdfArgs.result.control.total !== 20 || pdfArgs.result.control.dead !== 2) {
  fail('control ' + JSON.stringify(pdfArgs.result.control));
}
if (!close(pdfArgs.result.lower, withControl.lower)) fail('limits with a control');
replaceNativeBridge(undefined);
await ui.snapshot('main', 'ml_results.png');
return { saved, lc50: result.lc50, lower: result.lower, upper: result.upper, chi: result.goodness_of_fit.chi_square,
  df: result.goodness_of_fit.df, p: result.goodness_of_fit.p_value };

// Log and report record the result on the screen while the form still asks for the same analysis
// (the bootstrap limits would differ on a second run); a changed form is calculated again and the
// new result is shown before it is recorded.
const { replaceNativeBridge, lastAnalysisAnswer } = await ui.module('page/native.js');
const { formatFixed } = await ui.module('page/format.js');
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };

const realBridge = window.vexamor;
let calls = [];
let pdfArgs = null;
let logArgs = null;
replaceNativeBridge({
  invoke(command, args) {
    calls.push(command);
    if (command === 'generate_pdf') pdfArgs = args;
    if (command === 'save_log_csv') logArgs = args;
    return realBridge.invoke(command, args);
  },
});

async function press(buttonId) {
  document.getElementById('error-container').innerHTML = '';
  document.getElementById('success-container').innerHTML = '';
  calls = [];
  await ui.click(buttonId);
  await ui.waitFor(() => !document.getElementById(buttonId).disabled
    && (text('error-container') !== '' || text('success-container') !== ''
      || (buttonId === 'calculate-btn' && calls.length > 0 && lastAnalysisAnswer() !== null)));
  if (text('error-container') !== '') fail(buttonId + ': ' + text('error-container'));
  return text('success-container');
}
const analyses = () => calls.filter((c) => c.startsWith('calculate_'));

await ui.set('test-substance', 'KCl');
await ui.set('method', 'Probit');
await press('calculate-btn');
const shown = lastAnalysisAnswer().answer;
const shownBmcu10 = shown.additional_values.benchmark_doses.bmcu10;
const shownText = text('results-content');

// Unchanged form: nothing is calculated again, and the log and report carry the shown values.
const saved = await press('save-btn');
if (analyses().length !== 0) fail('the log recalculated: ' + calls.join());
// The log is sent the record on the screen; the check script reads what was written from it.
if (logArgs.result.additional_values.benchmark_doses.bmcu10 !== shownBmcu10) fail('logged BMCU10 differs');
if (logArgs.result.lc50 !== shown.lc50 || logArgs.command !== 'calculate_lc50') fail('logged LC50 differs');
await press('print-btn');
if (analyses().length !== 0) fail('the report recalculated: ' + calls.join());
const reported = pdfArgs.result.additional_values.benchmark_doses;
if (reported.bmcu10 !== shownBmcu10 || reported.bmcl10 !== shown.additional_values.benchmark_doses.bmcl10
  || pdfArgs.result.lc50 !== shown.lc50) fail('report values differ from the screen');
if (text('results-content') !== shownText) fail('the shown result changed');

// Changed data: calculated once, shown, then logged.
await ui.set('dead-organisms', '0\n3\n6\n15\n20');
await press('save-btn');
if (analyses().join() !== 'calculate_lc50' || calls.indexOf('calculate_lc50') > calls.indexOf('save_log_csv')) {
  fail('changed data: ' + calls.join());
}
const newer = lastAnalysisAnswer().answer;
if (text('results-content') === shownText) fail('the new result was not shown');
if (!text('results-content').includes(ui.croatianNumbers(formatFixed(newer.lc50, 4)))) fail('the shown LC50 is not the new one');
if (logArgs.result.lc50 !== newer.lc50) fail('logged LC50 is not the shown one');

// Changed method: calculated by the new method and shown before the report.
await ui.set('method', 'Logit');
await press('print-btn');
if (analyses().join() !== 'calculate_logit') fail('changed method: ' + calls.join());
if (text('chart-title') !== 'Logit regresijska analiza') fail('chart title ' + text('chart-title'));
if (pdfArgs.result.lc50 !== lastAnalysisAnswer().answer.lc50) fail('report LC50 is not the shown one');

// A refused calculation leaves no result to reuse: the next log entry calculates again. A control
// row that lost half its organisms is refused by the analysis itself.
const shownConcentrations = document.getElementById('concentrations').value;
const shownTotals = document.getElementById('total-organisms').value;
const shownDead = document.getElementById('dead-organisms').value;
await ui.set('concentrations', '0\n' + shownConcentrations);
await ui.set('total-organisms', '10\n' + shownTotals);
await ui.set('dead-organisms', '6\n' + shownDead);
document.getElementById('error-container').innerHTML = '';
await ui.click('calculate-btn');
await ui.waitFor(() => text('error-container') !== '' && !document.getElementById('calculate-btn').disabled);
await ui.set('concentrations', shownConcentrations);
await ui.set('total-organisms', shownTotals);
await ui.set('dead-organisms', shownDead);
await press('save-btn');
if (analyses().join() !== 'calculate_logit') fail('after a refused calculation: ' + calls.join());

replaceNativeBridge(undefined);
return { saved, bmcu10: formatFixed(shownBmcu10, 4) };

// All groups at one concentration: the fit has no slope, so most values cannot be computed. The
// page shows "N/A" where a value is missing and never a script error.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const scriptErrorWords = /TypeError|ReferenceError|null|undefined|NaN|toFixed|is not/;

byId('concentrations').value = '2\n2\n2\n2';
byId('total-organisms').value = '20\n20\n20\n20';
byId('dead-organisms').value = '2\n6\n12\n18';
const seen = [];
for (const method of ['Probit', 'Logit', 'Weibull', 'Spearman–Kärber', 'Probit (najveća vjerodostojnost)',
  'Logit (najveća vjerodostojnost)', 'Weibull (najveća vjerodostojnost)', 'Obrezani Spearman–Kärber']) {
  await ui.set('method', method);
  byId('error-container').innerHTML = '';
  byId('results-content').innerHTML = '';
  await ui.click('calculate-btn');
  await ui.waitFor(() => !byId('calculate-btn').disabled &&
    (byId('results-content').textContent !== '' || byId('error-container').textContent !== ''));
  const error = byId('error-container').textContent;
  const shown = byId('results-content').textContent + (byId('chart-extras-wrapper') || { textContent: '' }).textContent;
  if (scriptErrorWords.test(error) || scriptErrorWords.test(shown)) fail(method + ': ' + error + ' / ' + shown);
  if (byId('results-content').textContent !== '' && !shown.includes('N/A')) fail(method + ': nothing shown as N/A');
  seen.push(method + ': ' + (error || 'shown'));
}
return seen;

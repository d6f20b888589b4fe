// One start in the locale's language: the main page's static texts, a refused line, a
// calculation with a control, a refused calculation, the report's message, Help and About are all
// in that language (checked against the catalogue the page reads), and no text of the other
// language remains on the main page. Messages stay until closed. Screenshots for the README.
const byId = (id) => document.getElementById(id);
const { check, problems } = ui.checks();
const fill = (pattern, values) => pattern.replace(/\{([a-z_]+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
const own = document.documentElement.lang;
const other = own === 'hr' ? 'en' : 'hr';
const catalogue = async () => (await window.vexamor.invoke('texts', {})).texts;
const texts = await catalogue();
const statics = () => Array.from(document.querySelectorAll('[data-text]')).map((el) => [el.dataset.text, el.textContent]);

// the other language's texts, read through the menu's switch and back
await ui.menu('language_' + other);
await ui.waitFor(() => document.documentElement.lang === other);
const otherTexts = await catalogue();
check('after the switch', statics().every(([id, shown]) => shown === otherTexts[id]), true);
await ui.menu('language_' + own);
await ui.waitFor(() => document.documentElement.lang === own);

// the texts only the other language has, as a person reads them
const plain = (text) => text.replace(/<[^>]+>/g, '');
const foreign = Object.keys(otherTexts)
  .filter((id) => /^(page|method|message|grid|times|section|label|interpretation|grade|table|engine|chart|note|test|result|report)\./.test(id) && otherTexts[id] !== texts[id])
  .map((id) => plain(fill(otherTexts[id], {}))).filter((text) => !/\{/.test(text) && text.length > 3);
const leftovers = (where) => {
  const shown = document.body.innerText + ' ' + Array.from(document.querySelectorAll('option, [placeholder]'))
    .map((el) => el.textContent + ' ' + (el.placeholder || '')).join(' ');
  const left = foreign.filter((text) => shown.includes(text));
  if (left.length) problems.push(where + ': text of the other language: ' + JSON.stringify(left));
};

for (const [id, shown] of statics()) check('static text ' + id, shown, texts[id]);
check('method choices', Array.from(byId('method').options).every((o) => Object.values(texts).includes(o.textContent)), true);
const titles = Object.fromEntries((await ui.windows()).map((w) => [w.label, w.title]));
check('main window title', titles.main, texts['window.main.title']);
leftovers('main page');
await ui.sleep(1000);
await ui.screenshot('languages_' + own + '_main.png');

await ui.set('test-substance', 'KCl');

// a refused line: the message names the column in the language shown and stays until closed
await ui.set('concentrations', '0\n1\n2\n4\n8\n16');
await ui.set('total-organisms', '10\n10\n10\n10\n10\n10');
await ui.set('dead-organisms', '0\n0\nx\n5\n8\n10');
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '');
const refusedLine = fill(texts['message.error'], { message: fill(texts['page.problem.cell'],
  { column: texts['page.column.dead'], line: 3, cell: 'x', problem: texts['page.problem.not_a_number'] }) });
check('refused line', byId('error-container').textContent, refusedLine);
await ui.sleep(6000);
check('the message stays', byId('error-container').textContent, refusedLine);
byId('error-container').querySelector('.message-close').click();
check('closed', byId('error-container').textContent, '');

// a calculation with a control, by the default method; the results come into view
await ui.set('dead-organisms', '0\n0\n2\n5\n8\n10');
await ui.click('calculate-btn');
await ui.waitFor(() => byId('results-container').style.display === 'block' && !byId('calculate-btn').disabled);
check('no error', byId('error-container').textContent, '');
check('chart heading', byId('chart-title').textContent, texts['chart.probit_ml']);
check('button label back', byId('calculate-btn').textContent, 'LC50/EC50');
await ui.waitFor(() => byId('results-container').getBoundingClientRect().top < window.innerHeight / 2);
await ui.sleep(1000);  // the smooth scroll and the paint settle before the screen is taken
await ui.screenshot('languages_' + own + '_results.png');

// the report: its message carries the button that opens it
await ui.click('print-btn');
await ui.waitFor(() => byId('success-container').textContent !== '' || byId('error-container').textContent !== '', 60000);
check('report error', byId('error-container').textContent, '');
const openReport = byId('success-container').querySelector('.message-action');
check('open report button', openReport && openReport.dataset.label, texts['message.open_report']);
const written = byId('success-container').textContent;
check('report message', written.startsWith(fill(texts['report.written'], { path: '' })) && /\.pdf$/.test(written), true);

// a result with warnings (the LC50 above the tested range): the engine's warnings in the language shown
await ui.set('dead-organisms', '0\n0\n0\n1\n2\n4');
await ui.click('calculate-btn');
await ui.waitFor(() => !byId('calculate-btn').disabled && byId('results-container').style.display === 'block' &&
  document.querySelectorAll('#results-content .result-warning-line').length > 0);
const warned = Array.from(document.querySelectorAll('#results-content .result-warning-line')).map((line) => line.dataset.code);
check('warnings shown', warned, ['lc50_outside_range', 'ec_extrapolated', 'limits_wide']);
const lc50Warning = document.querySelector('#results-content .result-warning-line[data-code="lc50_outside_range"]');
check('the LC50 warning', lc50Warning && lc50Warning.textContent, '⚠ ' + texts['engine.warning.lc50_outside_range']);
leftovers('a result with warnings');

// a refused calculation: the message in the language shown, the old result gone
await ui.set('dead-organisms', '0\n0\n0\n10\n10\n10');
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '' && !byId('calculate-btn').disabled);
check('refused calculation', byId('error-container').textContent,
  fill(texts['message.error'], { message: texts['engine.ml_too_few_partial_responses'] }));
check('old result cleared', byId('results-container').style.display, 'none');
check('the report message went with the next action', byId('success-container').textContent, '');
leftovers('after the calculations');
await ui.sleep(1000);
await ui.screenshot('languages_' + own + '_refused.png');

// the vessel grid: its columns and a refused time in the language shown
await ui.set('data-entry-mode', 'vessels');
check('grid columns', Array.from(byId('observations-grid').tHead.rows[0].cells).slice(0, 3).map((c) => c.textContent),
  [texts['grid.column.concentration'], texts['grid.column.vessel'], texts['grid.column.exposed']]);
await ui.set('new-time', '24');
await ui.click('add-time-btn');
await ui.waitFor(() => byId('error-container').textContent !== '');
check('refused time', byId('error-container').textContent,
  fill(texts['message.error'], { message: fill(texts['grid.time_twice'], { time: '24 h' }) }));
leftovers('the vessel grid');

// results per time of immobilised daphnids: each time's tab and the time–response tab, with a
// vessel whose count falls (a warning of that time), every text in the language shown
const csv = 'concentration;vessel;exposed;24 h;48 h\n' + ['0;A;10;0;0', '0;B;10;0;1', '1;A;10;1;2', '1;B;10;2;1',
  '2;A;10;3;5', '2;B;10;4;5', '4;A;10;6;8', '4;B;10;7;9', '8;A;10;9;10', '8;B;10;9;10'].join('\n') + '\n';
byId('error-container').querySelector('.message-close').click();
await ui.set('endpoint', 'immobilisation');
const { replaceNativeBridge } = await ui.module('page/native.js');
replaceNativeBridge({
  invoke(command, args) {
    if (command !== 'open_observations_csv') return window.vexamor.invoke(command, args);
    return window.vexamor.invoke('read_observations_csv', { text: csv }).then((table) => ({ file: 'daphnia.csv', ...table }));
  },
});
try {
  await ui.click('open-csv-btn');
  await ui.waitFor(() => byId('success-container').textContent !== '' || byId('error-container').textContent !== '');
} finally {
  replaceNativeBridge(undefined);
}
check('table opened', byId('error-container').textContent, '');
await ui.click('calculate-btn');
await ui.waitFor(() => !byId('result-tabs').hidden && !byId('calculate-btn').disabled);
const timeTabs = Array.from(document.querySelectorAll('#result-tabs .result-tab'));
check('time tabs', timeTabs.map((tab) => tab.textContent),
  ['24 h', '48 h', plain(fill(texts['times.tab.over_time'], { endpoint: 'EC<sub>50</sub>' }))]);
timeTabs[1].click();
const estimate = Array.from(document.querySelectorAll('#results-content .result-label')).map((label) => label.textContent);
check('the estimate named by the endpoint', estimate.includes(texts['label.lc50.immobilisation']), true);
const fallen = Array.from(document.querySelectorAll('.warnings-section .interpretation-line')).map((line) => line.textContent);
check('the falling count', fallen, ['• ' + fill(texts['engine.warning.immobilised_count_falls'],
  { concentration: 1, vessel: 'B', before: 2, before_time: 24, after: 1, after_time: 48 })]);
leftovers('the 48 h tab');
timeTabs[2].click();
await ui.waitFor(() => byId('time-response-charts').querySelectorAll('img').length === 2);
leftovers('the time–response tab');

// Help in the same language, with its window title
await ui.menu('help');
await ui.waitFor(() => ui.eval('helpwin', "return /help/.test(location.pathname) && document.readyState === 'complete';"));
const help = await ui.eval('helpwin', `return { lang: document.documentElement.lang,
  chapters: document.querySelectorAll('.chapter').length, page: location.pathname };`);
check('help', help, { lang: own, chapters: 12, page: own === 'hr' ? '/help.html' : '/help-en.html' });
check('help window title', (await ui.windows()).find((w) => w.label === 'helpwin').title, texts['window.help.title']);
await ui.snapshot('helpwin', 'languages_' + own + '_help.png');

// About
await ui.menu('about');
await ui.waitFor(() => ui.eval('about', "return document.readyState === 'complete' && !/…/.test(document.getElementById('ver').textContent);"));
const about = await ui.eval('about', `return { version: document.getElementById('ver').textContent,
  close: document.getElementById('btn-close').textContent, author: document.querySelector('[data-text="about.author"]').textContent };`);
check('about', about, { version: fill(texts['about.version'], { version: ui.build.version }),
  close: texts['message.close'], author: texts['about.author'] });
check('about window title', (await ui.windows()).find((w) => w.label === 'about').title, texts['window.about.title']);
await ui.snapshot('about', 'languages_' + own + '_about.png');

if (problems.length) throw new Error(problems.join('\n'));
return 'ok';

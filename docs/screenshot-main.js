// Takes docs/screenshot-main.png: the main window after a probit calculation of the default
// form, scrolled to the results. Run from the build folder with a fresh HOME:
//   H=$(mktemp -d); HOME=$H XDG_CONFIG_HOME=$H/.config xvfb-run -a ./vexamor-ui-driver ../docs/screenshot-main.js
// and copy screenshot-main.png from the build folder to docs/.
await ui.set('test-substance', 'KCl');
await ui.set('organism', 'Daphnia magna');
await ui.click('calculate-btn');
await ui.waitFor(() => document.getElementById('results-content').textContent !== '' &&
  !document.getElementById('calculate-btn').disabled);
document.activeElement.blur();
const results = document.getElementById('results-container');
window.scrollTo({ top: results.getBoundingClientRect().top + window.scrollY - 20, behavior: 'instant' });
await ui.sleep(700);
await ui.snapshot('main', 'screenshot-main.png');
return document.getElementById('error-container').textContent === '' ? 'ok' : 'error shown';

// Takes the README's screenshots: the main window after a calculation of the default form (probit,
// maximum likelihood), scrolled to the results. Run from the build folder with a fresh HOME, once
// per language:
//   H=$(mktemp -d); HOME=$H XDG_CONFIG_HOME=$H/.config LANG=en_US.UTF-8 xvfb-run -a ./vexamor-ui-driver ../docs/screenshot-main.js
// and copy screenshot-main.png from the build folder to docs/screenshot-en.png; with
// LANG=hr_HR.UTF-8 to docs/screenshot-main.png.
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

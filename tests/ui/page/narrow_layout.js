// At 768 px and below the page stacks its grids and its buttons in one column. The main window
// cannot be narrowed below its minimum, so a copy of the page runs in a 760 px frame over it,
// given the main page's bridge.
const fail = (message) => { throw new Error(message); };
const pageHtml = '<!DOCTYPE html>' + document.documentElement.outerHTML;
const frame = document.createElement('iframe');
frame.style.cssText = 'position: fixed; left: 0; top: 0; width: 760px; height: 800px; border: 0; z-index: 10; background: #fff';
document.body.appendChild(frame);
const copy = frame.contentDocument;
copy.open();
copy.write(pageHtml);
copy.close();
await ui.waitFor(() => frame.contentWindow.vexamorStartupDone === true);
const page = frame.contentWindow;
const doc = frame.contentDocument;
// Only the top frame is given the bridge; the copy borrows it.
if (!page.vexamor) page.vexamor = window.vexamor;

const box = (element) => element.getBoundingClientRect();
const lefts = (selector) => Array.from(doc.querySelectorAll(selector)).map((e) => Math.round(box(e).left));
const oneColumn = (selector) => new Set(lefts(selector)).size === 1;
if (!oneColumn('.experiment-grid > *')) fail('experiment grid not stacked: ' + lefts('.experiment-grid > *'));
if (!oneColumn('.data-entry-grid > *')) fail('data grid not stacked');
const buttons = ['calculate-btn', 'save-btn', 'print-btn'].map((id) => box(doc.getElementById(id)));
if (!(buttons[0].bottom <= buttons[1].top && buttons[1].bottom <= buttons[2].top)) fail('buttons not in a column');
if (page.getComputedStyle(doc.getElementById('save-btn')).marginRight !== '0px') fail('buttons keep their right margin');
if (page.getComputedStyle(doc.querySelector('.container')).paddingLeft !== '20px') fail('narrow card padding');
await ui.sleep(200);
await ui.snapshot('main', 'page-form-760.png');

doc.getElementById('calculate-btn').click();
await ui.waitFor(() => !doc.getElementById('calculate-btn').disabled && doc.getElementById('results-content').textContent !== '');
const results = doc.querySelector('.results-grid');
if (!(box(results.children[0]).bottom <= box(results.children[1]).top)) fail('results grid not stacked');
doc.querySelector('.chart-container').scrollIntoView();
await ui.sleep(300);
await ui.snapshot('main', 'page-results-760.png');
if (doc.getElementById('error-container').textContent !== '') fail(doc.getElementById('error-container').textContent);
frame.remove();
return 'stacked';

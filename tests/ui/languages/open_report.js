// The report's message offers to open the report just written; its button hands that report to
// the desktop's PDF viewer (open_report_check.sh checks what the viewer was given).
const byId = (id) => document.getElementById(id);
await ui.set('test-substance', 'KCl');
await ui.click('calculate-btn');
await ui.waitFor(() => byId('results-container').style.display === 'block' && !byId('calculate-btn').disabled);
await ui.click('print-btn');
await ui.waitFor(() => byId('success-container').querySelector('.message-action') || byId('error-container').textContent, 60000);
if (byId('error-container').textContent) throw new Error(byId('error-container').textContent);
const path = byId('success-container').textContent.replace(/^.*?: /, '');
const opened = await window.vexamor.openReport();
if (opened !== true) throw new Error('openReport answered ' + JSON.stringify(opened));
return path;
